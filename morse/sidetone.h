// SPDX-License-Identifier: GPL-3.0-or-later
// The sidetone: the key's edges in, through the keyer, the tone out on the
// sidetone output (seams/sidetone_output.h), and the keyed marks back to the
// program thread for the decoder.
//
// Edges are taken at the start of every fill, so an edge is heard one fill
// after it arrived at the latest; the keyer's elements are then exact on the
// output's own sample timeline. Every mark is shaped by the one key edge of
// runtime/key_edge.h, at the tone box's pitch, phase-continuous.
#pragma once

#include <cstdint>
#include <vector>

#include "morse/keyer.h"

namespace kl {

struct SidetoneSetup {
  KeyerKind keyer = KeyerKind::Straight;
  int lettersPerMinute = 100;  // the keyer's speed [letters/min]; above 1200 (a unit shorter than an edge) as 1200
  double weight = 3.0;         // dah : dit
  int toneNote = 33;           // the tone box's note (noteHz)
  int volume = 255;            // 0..255
};

// A mark as the decoder reads it: for the straight keyer the sender's own
// edges (their event times), for the others the keyer's elements on the
// output's timeline, both on monotonicUs's clock [us].
struct KeyedMark {
  std::int64_t downUs = 0, upUs = 0;
  bool automatic = false;
};

// Opens the sidetone output and takes the key's edges (it becomes the key's
// edge receiver) until stopSidetone. A second start changes the setup (the
// keyer, its speed) from the next edge.
void startSidetone(const SidetoneSetup& setup);
void stopSidetone();
bool sidetoneRunning();

// The marks ended since the last call, in order; the sidetone posts a wake
// (event_loop.h) when one ends, so a wait sees them at once.
std::vector<KeyedMark> takeKeyedMarks();
// Whether the key is down now (a mark has begun and not ended), and since when [us].
bool sidetoneKeyDown();
std::int64_t sidetoneDownSinceUs();

// For tests: back to nothing running.
void resetSidetone();

}  // namespace kl
