// SPDX-License-Identifier: GPL-3.0-or-later
// Time as the program sees it. The fake platform runs these on a virtual
// clock, so a whole lesson runs in milliseconds and deterministically.
#pragma once

#include <cstdint>

namespace kl::platform {

// Monotonic time [ms], for deadlines of timed pauses.
std::int64_t monotonicMs();
// The same clock in finer steps [us] (the audio clock, reaction times).
std::int64_t monotonicUs();

// Whole seconds since local midnight, 0..86399 (the elapsed-time read-out).
int secondsSinceMidnight();

struct LocalDateTime {
  int year, month, day;       // year in full, e.g. 2026
  int hour, minute, second;
};
LocalDateTime localNow();

}  // namespace kl::platform
