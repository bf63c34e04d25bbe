// Placeholder file and font dialogs until the sentence commands land.
#include "platform/dialogs.h"

namespace kl::platform {

std::optional<std::string> openFileDialog(WindowId, const OpenFileRequest&) { return std::nullopt; }

std::optional<FontSpec> fontDialog(WindowId) { return std::nullopt; }

}  // namespace kl::platform
