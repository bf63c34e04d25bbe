// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/fist_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

#include "morse/code_table.h"
#include "morse/key_decoder.h"
#include "runtime/text.h"

namespace kl::test {
namespace {

// The parts of the standard word PARIS (50 units): 31 units in its
// characters, 19 in the gaps between them and after it.
constexpr double kParisUnits = 50, kParisCharacterUnits = 31, kParisGapUnits = 19;

double unitUsAt(double lettersPerMinute) { return 6e6 / lettersPerMinute; }

// The unit of the gaps between characters and words [us]: the unit itself,
// or stretched so that PARIS takes as long as at the effective speed.
double gapUnitUs(double unitUs, double effectiveLettersPerMinute) {
  if (!(effectiveLettersPerMinute > 0)) return unitUs;
  const double effectiveUnitUs = unitUsAt(effectiveLettersPerMinute);
  return std::max(unitUs, (kParisUnits * effectiveUnitUs - kParisCharacterUnits * unitUs) / kParisGapUnits);
}

}  // namespace

std::vector<KeyedMark> keyText(const std::string& cp932, int language, const Fist& fist, std::int64_t startUs) {
  std::mt19937_64 random(fist.seed);
  std::normal_distribution<double> jitter(0.0, 1.0);
  std::vector<KeyedMark> marks;
  double atUs = static_cast<double>(startUs);
  const auto length = [&](double unitUs, double idealUs) {
    return std::max(idealUs + fist.jitterUnits * unitUs * jitter(random), 0.1 * unitUs);
  };
  const std::size_t n = cp932.size();
  bool first = true;
  double gapUnits = 3;  // before the next character: 3 after a character, 7 after a blank
  for (std::size_t i = 0; i < n; ++i) {
    double lpm = fist.lettersPerMinute;
    if (fist.jumpAt > 0 && i >= fist.jumpAt) lpm = fist.jumpLettersPerMinute;
    lpm *= 1 + fist.drift * std::sin(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    const double unitUs = unitUsAt(lpm), gapUs = gapUnitUs(unitUs, fist.effectiveLettersPerMinute);
    const std::string c = cp932.substr(i, 1);
    if (c == " ") {
      gapUnits = 7;
      continue;
    }
    const CodeRow* row = findRow(c, language);
    if (!row || row->sound != RowSound::Pattern) throw std::invalid_argument("the code cannot send \"" + c + "\"");
    if (!first) atUs += length(unitUs, gapUnits * gapUs);
    first = false;
    gapUnits = 3;
    for (std::size_t e = 0; e < row->pattern.size(); ++e) {
      if (e > 0) atUs += length(unitUs, unitUs);
      const double markUs = row->pattern[e] == '.' ? unitUs : fist.dahDitRatio * unitUs;
      const double downUs = atUs;
      atUs += length(unitUs, markUs);
      marks.push_back({std::llround(downUs), std::llround(atUs)});
    }
  }
  return marks;
}

std::vector<KeyedMark> keyPattern(const std::string& pattern, std::int64_t unitUs, std::int64_t startUs) {
  std::vector<KeyedMark> marks;
  std::int64_t atUs = startUs;
  for (char e : pattern) {
    const std::int64_t lengthUs = e == '.' ? unitUs : 3 * unitUs;
    marks.push_back({atUs, atUs + lengthUs});
    atUs += lengthUs + unitUs;
  }
  return marks;
}

void keyInto(KeyDecoder& decoder, const std::vector<KeyedMark>& marks) {
  for (const KeyedMark& m : marks) {
    while (const auto at = decoder.nextDecisionUs()) {
      if (*at > m.downUs) break;
      decoder.silence(*at);
    }
    decoder.mark(m.downUs, m.upUs);
  }
  while (const auto at = decoder.nextDecisionUs()) decoder.silence(*at);
}

std::string shuffledWords(const std::string& sample, std::size_t words, std::uint64_t seed) {
  std::vector<std::string> pool;
  for (std::size_t at = 0; at < sample.size();) {
    const std::size_t end = std::min(sample.find(' ', at), sample.size());
    if (end > at) pool.push_back(sample.substr(at, end - at));
    at = end + 1;
  }
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::string text;
  for (std::size_t i = 0; i < words; ++i) text += (i ? " " : "") + pool[pick(random)];
  return text;
}

std::string readBack(const std::string& cp932, int language, const Fist& fist) {
  KeyDecoder decoder(language);
  keyInto(decoder, keyText(cp932, language, fist));
  std::string read = decoder.text();
  if (!read.empty() && read.back() == ' ') read.pop_back();
  return read;
}

std::string englishSample() {
  return "CQ CQ DE JA1ZZZ K UR RST 599 5NN NAME IS KEN QTH TOKYO HW? TNX FER CALL 73 ES GL "
         "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG AT 1045 ON 7.023 MHZ, AND WE WORKED "
         "THREE STATIONS IN ONE HOUR = A GOOD DAY FOR THE BAND WITH WEAK SIGNALS FROM "
         "EUROPE AND SOUTH AMERICA. PSE QRS QSL VIA BURO RIG IS 100W ANT DIPOLE WX FINE 22C "
         "2/3 OF THE LEARNERS SEND BETTER THAN THEY THINK BUT MOST OF THEM NEED PRACTICE 8 9 6 4";
}

std::string japaneseSample() {
  return cp932FromUtf8("ｺﾝﾆﾁﾊ ｷﾖｳﾊ ｲｲ ﾃﾝｷﾃﾞｽ ﾜﾀｼﾉ ﾅﾏｴﾊ ｹﾝﾃﾞｽ ﾄｳｷﾖｳｶﾗ ｵｸﾘﾏｽ ｼｸﾞﾅﾙﾊ 599 ﾃﾞｽ "
                       "ﾓｰﾙｽ ｼﾝｺﾞｳｦ ﾚﾝｼﾕｳ ｼﾃｲﾏｽ､ ﾏﾀ ｱｲﾏｼﾖｳ｣ ﾊﾟｿｺﾝﾃﾞ ﾍﾟｰｼﾞｦ ﾖﾐﾏｽ ｻﾖｳﾅﾗ "
                       "ｴｷﾏﾃﾞ ｱﾙｲﾃ ﾌﾈﾆ ﾉﾘﾏｽ ﾕｷﾊ ｼﾛｲ ﾋﾄﾘﾃﾞ ﾇｸﾞ ﾐﾂﾒﾙ ｾﾝﾀｸ ﾎﾝｦ (ﾖﾑ) ﾍﾔ ｿﾗ ﾈｺ ﾒﾓ ｦﾜﾘ");
}

}  // namespace kl::test
