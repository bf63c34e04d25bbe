// SPDX-License-Identifier: GPL-3.0-or-later
// How a station on the band keys: a text turned into key-down and key-up
// instants at its speed, by a keyer (every element exact) or by a human fist
// (every mark and gap a little off, the dah its own length, the gaps
// stretched). Frames count from whatever origin the caller keeps.
#pragma once

#include <string>
#include <vector>

#include "morse/band_random.h"

namespace kl {

struct StationMark {
  double start = 0, end = 0;  // key-down and key-up [frames]
};

struct StationFist {
  double unitFrames = 0;     // its dit [frames]
  double dahUnits = 3;       // a dah [units]
  double jitterUnits = 0;    // spread of each mark and gap [units]; 0 a keyer
  double gapStretch = 1;     // its gaps between characters and words, times the ideal
};

// The elements ("." and "-") of an ASCII character in the international
// code; nullptr for one it has no pattern for.
const std::string* stationPattern(unsigned char c);

// Keys one character from `startFrame`: writes its marks into `out` (at
// most `most`) and returns how many; `nextFrame` becomes where the next
// character starts (after the character gap). A blank writes no mark and
// moves `nextFrame` on by the rest of a word gap. Allocates nothing, so the
// band's fill may call it.
int keyStationCharacter(unsigned char c, const StationFist& fist, double startFrame, BandRandom& random,
                        StationMark* out, int most, double& nextFrame);

// The whole of `text` (ASCII) from `startFrame`, appended to `marks`;
// returns where its last mark ends [frames].
double keyStationText(const std::string& text, const StationFist& fist, double startFrame, BandRandom& random,
                      std::vector<StationMark>& marks);

}  // namespace kl
