// SPDX-License-Identifier: GPL-3.0-or-later
// Fills the sentence store with the built-in sets at start-up.
#pragma once

namespace kl {

// The English sentences to slots 1..10, the letter pool to slot 0, the
// Japanese sentences to slots 101..110, the kana pool to slot 100.
void DATALOAD();

}  // namespace kl
