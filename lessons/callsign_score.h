// SPDX-License-Identifier: GPL-3.0-or-later
// The callsign speed test's rules as plain arithmetic: the points of one
// call, and the speed the next call is sent at. docs/CALLSIGN-TEST.md gives
// the rule in words with a worked example.
#pragma once

#include <string>

#include "morse/speed_units.h"

namespace kl {

inline constexpr int kSlowestCallLpm = 25;          // [letters/min] no call is sent slower
inline constexpr int kFastestCallLpm = fastestLpm;  // [letters/min] the fastest KEYLARK sends
inline constexpr int kDefaultCallStepLpm = 10;      // [letters/min] up after a right copy, down after a wrong one
inline constexpr int kDefaultRunCalls = 50;         // calls in a run

// The points of one call: its speed [letters/min] times its characters
// copied right (its length less the characters wrong, never below none),
// divided by 10, halved when it was heard again; rounded to a whole point,
// halves up. `errors` is the copy's fewest-edits count (dropped, added and
// swapped characters).
int callPoints(int length, int speedLpm, int errors, bool repeated);

// The speed of the next call: one step up after a right copy, one down
// after a wrong one, kept between kSlowestCallLpm and kFastestCallLpm.
int nextCallSpeed(int speedLpm, int stepLpm, bool right);

// A speed [letters/min] brought into that range (the speed box may hold less).
int callSpeedInRange(int speedLpm);

// How one typed copy of a call scores.
struct CallCopy {
  int length = 0;   // characters of the call sent
  int errors = 0;   // dropped + added + swapped, by the fewest edits
  bool right = false;  // no error at all
};
// `typed` as typed (a to z count as capitals, blanks at the ends ignored).
CallCopy judgeCallCopy(const std::string& sent, const std::string& typed);

}  // namespace kl
