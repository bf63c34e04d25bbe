// SPDX-License-Identifier: GPL-3.0-or-later
// Speed and tone: shown in letters per minute and hertz, held as the sound
// device's tempo and note value.
#pragma once

#include "seams/window.h"

namespace kl {

// Shows the speed for settings.tempo in Edit1 (0 becomes 140) and hands the
// tempo to the device.
void SPEED();
// Shows the frequency for settings.toneNote in Edit2 (0 becomes 33) and sets
// the accent as SPEED does.
void TONE();

void BUTTON3_ON(platform::WindowId source);  // apply the speed typed in Edit1
void BUTTON4_ON(platform::WindowId source);  // back to the default tone
void BUTTON5_ON(platform::WindowId source);  // speed up one tempo step
void BUTTON6_ON(platform::WindowId source);  // speed down one tempo step
void BUTTON7_ON(platform::WindowId source);  // tone up a semitone
void BUTTON8_ON(platform::WindowId source);  // tone down a semitone

}  // namespace kl
