// Placeholder printing until the print command lands.
#include "platform/printing.h"

namespace kl::platform {

PrintResult printDocument(const PrintJob&, std::string*) { return PrintResult::Cancelled; }

}  // namespace kl::platform
