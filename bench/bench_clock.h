// SPDX-License-Identifier: GPL-3.0-or-later
// The clocks the benchmarks read.
#pragma once

#include <time.h>

namespace kl::bench {

// The clock's reading [s].
inline double seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace kl::bench
