// SPDX-License-Identifier: GPL-3.0-or-later
// One note as it is handed to the sound service: voice, value, length, dots.
#pragma once

#include <cstdint>

namespace kl {

struct VoiceNote {
  std::int16_t voice = 1;   // always 1
  std::int16_t value = 0;   // 0 a rest, n a tone of 110 * 2^((n - 1) / 12) Hz
  std::int16_t length = 30; // reciprocal share of a whole note: 30 lasts one unit, 15 two, 10 three
  std::int16_t dots = 1;    // always 1; has no effect on the duration
  double extraUnits = 0;    // silence added after a rest's length (wider spacing) [units]; 0 in the plain code

  bool operator==(const VoiceNote&) const = default;
};

}  // namespace kl
