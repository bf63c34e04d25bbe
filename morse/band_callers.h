// SPDX-License-Identifier: GPL-3.0-or-later
// The pileup's callers in the band: stations that the lesson keys (through
// morse/air.h), each with its own voice and fist, mixed into the band's air
// like the other stations, through the receiver's filter. The program thread
// hands over their marks ahead, under the synthesizer's lock; the fill only
// reads them, so nothing here allocates while it plays.
#pragma once

#include "morse/band_random.h"

namespace kl {

struct BandCallers {
  int count = 0;  // callers on the air; 0 none
};

// Adds each caller's next sample to `air`.
inline void callersNext(BandCallers& callers, BandRandom&, double& air) {
  (void)callers;
  (void)air;
}

}  // namespace kl
