// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the fists are written: every station keys as a keyer.
#include "morse/station_keying.h"

#include <array>

#include "morse/code_table.h"

namespace kl {

const std::string* stationPattern(unsigned char c) {
  static const std::array<const std::string*, 128> patterns = [] {
    std::array<const std::string*, 128> table{};
    for (const CodeRow& row : codeTable())
      if (row.sound == RowSound::Pattern && row.key.size() == 1 && static_cast<unsigned char>(row.key[0]) < 128 &&
          row.language != RowLanguage::Japanese && !table[static_cast<unsigned char>(row.key[0])])
        table[static_cast<unsigned char>(row.key[0])] = &row.pattern;
    return table;
  }();
  return c < 128 ? patterns[c] : nullptr;
}

int keyStationCharacter(unsigned char c, const StationFist& fist, double startFrame, BandRandom&, StationMark* out,
                        int most, double& nextFrame) {
  const double unit = fist.unitFrames;
  if (c == ' ') {
    nextFrame = startFrame + 4 * unit;
    return 0;
  }
  int count = 0;
  double t = startFrame;
  if (const std::string* pattern = stationPattern(c)) {
    for (char element : *pattern) {
      if (count == most) break;
      const double length = element == '-' ? fist.dahUnits * unit : unit;
      out[count++] = {t, t + length};
      t += length + unit;
    }
  }
  nextFrame = t + 2 * unit;
  return count;
}

double keyStationText(const std::string& text, const StationFist& fist, double startFrame, BandRandom& random,
                      std::vector<StationMark>& marks) {
  StationMark one[16];
  double at = startFrame, end = startFrame;
  for (char c : text) {
    const int n = keyStationCharacter(static_cast<unsigned char>(c), fist, at, random, one, 16, at);
    for (int k = 0; k < n; ++k) marks.push_back(one[k]);
    if (n > 0) end = one[n - 1].end;
  }
  return end;
}

}  // namespace kl
