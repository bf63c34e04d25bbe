// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on the sentence store: LOAD, CHANGE SENTENCES, DISPLAY,
// PRINT OUT and FONTS.
#pragma once

#include "seams/window.h"

namespace kl {

void OP_ON(platform::WindowId source);     // FILES > LOAD: append a sentence file
void BUN_ON(platform::WindowId source);    // OPTION > CHANGE SENTENCES: built-in sentences or not
void DSP_ON(platform::WindowId source);    // FILES > DISPLAY: every entry in Text10, 0.2 s each
void PRN_ON(platform::WindowId source);    // FILES > PRINT OUT: the whole store on paper
void FONTS_ON(platform::WindowId source);  // OPTION > FONTS: Text10's font

}  // namespace kl
