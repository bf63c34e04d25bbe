// SPDX-License-Identifier: GPL-3.0-or-later
// A text's ideal keying, and the running figures the benches report on it.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "morse/synth.h"

namespace kl::bench {

// One text's ideal keying: its marks and the silences after each of them
// [units]; the last silence runs up to the next character's first mark.
struct Ideal {
  std::vector<double> marks, gapsAfter;
  std::vector<int> characterOfMark;  // index of the character that keys each mark
  std::vector<bool> endsCharacter;   // the gap after this mark is between characters
};

inline Ideal idealOf(const std::string& text) {
  Ideal ideal;
  for (size_t c = 0; c < text.size(); ++c)
    for (const kl::VoiceNote& note : kl::notesOf(std::string(1, text[c]), 1, 33)) {
      const double units = 30.0 / note.length;
      if (note.value != 0) {
        ideal.marks.push_back(units);
        ideal.gapsAfter.push_back(0);
        ideal.characterOfMark.push_back(static_cast<int>(c));
        ideal.endsCharacter.push_back(false);
      } else if (!ideal.gapsAfter.empty()) {
        ideal.gapsAfter.back() += units;
      }
    }
  for (size_t m = 0; m + 1 < ideal.marks.size(); ++m)
    ideal.endsCharacter[m] = ideal.characterOfMark[m] != ideal.characterOfMark[m + 1];
  return ideal;
}

struct Stats {
  double sum = 0, max = -1e300, min = 1e300, maxAbs = 0;
  int n = 0;
  void add(double x) {
    sum += x;
    max = std::max(max, x);
    min = std::min(min, x);
    maxAbs = std::max(maxAbs, std::fabs(x));
    ++n;
  }
  double mean() const { return n ? sum / n : 0; }
};

}  // namespace kl::bench
