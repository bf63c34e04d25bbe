// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/callsign_score.h"

#include <algorithm>

#include "lessons/copy_score.h"

namespace kl {

int callPoints(int length, int speedLpm, int errors, bool repeated) {
  const int copied = std::max(0, length - std::max(0, errors));
  // In tenths of a point, so that the halving and the rounding stay whole numbers.
  const long tenths = static_cast<long>(speedLpm) * copied;  // points x 10
  const long halves = repeated ? tenths : tenths * 2;        // points x 20
  return static_cast<int>((halves + 10) / 20);               // halves up
}

int callSpeedInRange(int speedLpm) { return std::clamp(speedLpm, kSlowestCallLpm, kFastestCallLpm); }

int nextCallSpeed(int speedLpm, int stepLpm, bool right) {
  return callSpeedInRange(speedLpm + (right ? stepLpm : -stepLpm));
}

CallCopy judgeCallCopy(const std::string& sent, const std::string& typed) {
  const CopyScore s = scoreCopy(sent, typed);
  CallCopy copy;
  copy.length = s.sent;
  copy.errors = s.dropped + s.added + s.swapped;
  copy.right = copy.errors == 0;
  return copy;
}

}  // namespace kl
