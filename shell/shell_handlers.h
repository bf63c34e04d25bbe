// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's own command handlers.
#pragma once

#include "seams/window.h"

namespace kl {

// QUIT (shell/quit.cpp): the thank-you box, then the settings file written
// and the program ended; when the file cannot be written, a box says why and
// the program goes on.
void BUTTON2_ON(platform::WindowId source);

}  // namespace kl
