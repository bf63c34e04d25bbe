// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the inputs give news.
#include "seams/key_input.h"

namespace kl::platform {

std::optional<std::string> takeKeyInputNews() { return std::nullopt; }

}  // namespace kl::platform
