// SPDX-License-Identifier: GPL-3.0-or-later
// Clicks on the 26ltrs, NUMBERS and SYMBOLS check boxes.
#pragma once

#include "seams/window.h"

namespace kl {

// The boxes only show whether the letters, numbers and symbols ratios are
// above 0 (the main loop rewrites them after every command); the ratios are
// set through the RATIO menu. A click changes nothing.
void CHECK1_ON(platform::WindowId source);
void CHECK2_ON(platform::WindowId source);
void CHECK3_ON(platform::WindowId source);

}  // namespace kl
