// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/station_keying.h"

#include <algorithm>
#include <array>

#include "morse/code_table.h"

namespace kl {
namespace {

// No mark or gap of a human fist is shorter than this [units]: below it an
// operator's key would not close (or open) at all.
constexpr double kShortestUnits = 0.3;

// `units` of the fist's unit, jittered by its spread (a keyer: exactly).
double keyed(const StationFist& fist, double units, BandRandom& random) {
  if (fist.jitterUnits <= 0) return units * fist.unitFrames;
  return std::max(units + fist.jitterUnits * randomGaussian(random), kShortestUnits) * fist.unitFrames;
}

}  // namespace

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

int keyStationCharacter(unsigned char c, const StationFist& fist, double startFrame, BandRandom& random,
                        StationMark* out, int most, double& nextFrame) {
  // A word gap is 7 units: the character gap before the blank (3) and 4
  // more for the blank itself, both stretched alike.
  if (c == ' ') {
    nextFrame = startFrame + keyed(fist, 4 * fist.gapStretch, random);
    return 0;
  }
  int count = 0;
  double t = startFrame, end = startFrame;
  if (const std::string* pattern = stationPattern(c)) {
    for (std::size_t k = 0; k < pattern->size() && count < most; ++k) {
      if (k > 0) t = end + keyed(fist, 1, random);
      end = t + keyed(fist, (*pattern)[k] == '-' ? fist.dahUnits : 1, random);
      out[count++] = {t, end};
    }
  }
  nextFrame = end + keyed(fist, 3 * fist.gapStretch, random);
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
