// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/speed_units.h"

#include <cmath>

#include "runtime/basic.h"

namespace kl {

namespace {
constexpr double kLowestTypedSpeed = 22;    // [letters/min], excluded
constexpr double kHighestTypedSpeed = 182;  // [letters/min], excluded
}  // namespace

bool typedSpeedAccepted(double lettersPerMinute) {
  return lettersPerMinute > kLowestTypedSpeed && lettersPerMinute < kHighestTypedSpeed;
}

std::int16_t tempoForSpeed(double lettersPerMinute) { return toInt16(lettersPerMinute * 7.0 / 5.0); }

std::int16_t speedForTempo(int tempo) { return toInt16(tempo * 5.0 / 7.0); }

std::int16_t shownHzForNote(int toneNote) { return toInt16(std::floor(110.0 * std::exp2((toneNote - 1) / 12.0))); }

}  // namespace kl
