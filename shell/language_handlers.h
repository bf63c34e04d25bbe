// SPDX-License-Identifier: GPL-3.0-or-later
// The edition commands: LANG. > ENGLISH and JAPANESE, and the ENGLISH and
// JAPANESE option buttons.
#pragma once

#include "seams/window.h"

namespace kl {

// They set `language` and nothing else; the main loop shows it afterwards.
void ENG_ON(platform::WindowId source);
void JAP_ON(platform::WindowId source);

}  // namespace kl
