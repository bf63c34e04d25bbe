// SPDX-License-Identifier: GPL-3.0-or-later
// The SPACE menu: how random texts are broken into groups.
#pragma once

#include "seams/window.h"

namespace kl {

// SP0_ON .. SP9_ON: n characters per group; SP10_ON: groups of random length.
void SP0_ON(platform::WindowId source);
void SP1_ON(platform::WindowId source);
void SP2_ON(platform::WindowId source);
void SP3_ON(platform::WindowId source);
void SP4_ON(platform::WindowId source);
void SP5_ON(platform::WindowId source);
void SP6_ON(platform::WindowId source);
void SP7_ON(platform::WindowId source);
void SP8_ON(platform::WindowId source);
void SP9_ON(platform::WindowId source);
void SP10_ON(platform::WindowId source);
// Sets settings.spacingLabel from settings.spacing ("RANDOM" for 10).
void SPC_ON(platform::WindowId source);

}  // namespace kl
