// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's sending keys: placeholder until the window hands them on.
#include "seams/window.h"

namespace kl::platform {
namespace {
SendingKeyReceiver receiver = nullptr;
}

void setSendingKeys(SendingKeyReceiver r) { receiver = r; }

}  // namespace kl::platform
