// SPDX-License-Identifier: GPL-3.0-or-later
// The first lines of every recorded-keying report: the marks found against
// those keyed, and the length from the first key-down to the last key-up
// against the ideal.
#pragma once

#include <cmath>
#include <cstdio>

#include "bench/keying_ideal.h"
#include "bench/live_audio.h"

namespace kl::bench {

// Prints both lines. True when every keyed mark was found, so that the
// marks and gaps can be paired with their ideals one by one.
inline bool reportMarksAndLength(const kl::live::Keying& keying, const Ideal& ideal, double unit /* [s] */, int rate,
                                 const char* idealName) {
  const size_t marks = keying.down.size();
  std::printf("marks: %zu recorded of %zu keyed%s\n", marks, ideal.marks.size(),
              marks == ideal.marks.size() ? ", no dropout" : "  <-- DROPOUTS (marks lost or split)");
  if (marks == 0 || keying.up.size() != marks) return false;
  double idealSpan = 0;  // [units]
  for (size_t m = 0; m < ideal.marks.size(); ++m)
    idealSpan += ideal.marks[m] + (m + 1 < ideal.marks.size() ? ideal.gapsAfter[m] : 0);
  const double span = (keying.up.back() - keying.down.front()) / rate;  // [s]
  std::printf("length: %.6f s first key-down to last key-up, ideal %s%.6f s: %+.3f ms (%+.4f %%)\n", span, idealName,
              idealSpan * unit, (span - idealSpan * unit) * 1000, (span / (idealSpan * unit) - 1) * 100);
  if (marks != ideal.marks.size()) {
    // Where the recording first parts from the keying: the place to look.
    size_t m = 0;
    while (m < marks && m < ideal.marks.size() &&
           std::fabs((keying.up[m] - keying.down[m]) / rate - ideal.marks[m] * unit) < 0.001)
      ++m;
    if (m < marks)
      std::printf("first mark unlike its ideal: mark %zu of the recording, %.3f s into it, %.3f ms long (ideal %.3f ms)\n",
                  m, keying.down[m] / rate, (keying.up[m] - keying.down[m]) / rate * 1000,
                  m < ideal.marks.size() ? ideal.marks[m] * unit * 1000 : 0.0);
  }
  return marks == ideal.marks.size();
}

}  // namespace kl::bench
