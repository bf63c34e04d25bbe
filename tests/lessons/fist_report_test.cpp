// SPDX-License-Identifier: GPL-3.0-or-later
// The fist report on synthetic fists whose ratios, gaps and spreads are
// known exactly: characters as the decoder gives them, built from the code
// table with the lengths each fist keys.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "lessons/fist_report.h"
#include "morse/code_table.h"

namespace kl::test {
namespace {

// How a fist keys, in units, the n-th of each kind counted from 0.
struct Fist {
  double unitUs = 60000;  // 100 letters/min
  std::function<double(int)> dit = [](int) { return 1.0; };
  double dah = 3, elementGap = 1, characterGap = 3, wordGap = 7;
};

// `text` keyed by `fist`, as decoded characters; a character of `joined`
// run together with the next (its gap an element gap).
std::vector<DecodedCharacter> keyed(const std::string& text, const Fist& fist, int language = 1) {
  std::vector<DecodedCharacter> out;
  auto us = [&fist](double units) { return static_cast<std::int64_t>(units * fist.unitUs + 0.5); };
  std::int64_t at = 0;
  int dits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      out.back().gapAfterUs = us(fist.wordGap);
      at += us(fist.wordGap) - us(fist.characterGap);
      out.push_back(DecodedCharacter{" ", "", {}, {}, 0, 0});
      continue;
    }
    const CodeRow* row = findRow(std::string(1, text[i]), language);
    DecodedCharacter c{std::string(1, text[i]), row->pattern, {}, {}, 0, at};
    for (std::size_t k = 0; k < row->pattern.size(); ++k) {
      const double mark = row->pattern[k] == '-' ? fist.dah : fist.dit(dits++);
      c.markUs.push_back(us(mark));
      at += us(mark);
      if (k + 1 < row->pattern.size()) {
        c.gapUs.push_back(us(fist.elementGap));
        at += us(fist.elementGap);
      }
    }
    if (i + 1 < text.size()) {
      c.gapAfterUs = us(fist.characterGap);
      at += us(fist.characterGap);
    }
    out.push_back(c);
  }
  return out;
}

TEST(FistReport, GivenFistsOfKnownTimingWeShouldReportTheirSpeedRatioAndGapsInTheirOwnUnits) {
  Fist ideal;
  Fist heavy;
  heavy.dah = 3.5;
  Fist farnsworth;
  farnsworth.unitUs = 33149;  // 181 letters/min
  farnsworth.characterGap = 6;
  farnsworth.wordGap = 14;
  Fist slow;
  slow.unitUs = 240000;  // 25 letters/min
  slow.elementGap = 1.5;
  slow.dit = [](int) { return 1.5; };
  slow.dah = 4.5;
  struct Case {
    const char* what;
    Fist fist;
    double lpm, ratio, element, character, word;
  } cases[] = {
      {"ideal", ideal, 100, 3, 1, 3, 7},
      {"heavy dahs", heavy, 100, 3.5, 1, 3, 7},
      {"Farnsworth gaps", farnsworth, 181, 3, 1, 6, 14},
      // Everything half as long again keys at two thirds of the speed, ideally.
      {"slow and even", slow, 25.0 / 1.5, 3, 1, 2, 4.6667},
  };
  for (const Case& c : cases) {
    const FistReport r = fistReport(keyed("PARIS PARIS THE QUICK FOX", c.fist));
    EXPECT_NEAR(r.lettersPerMinute, c.lpm, 0.05) << c.what;
    EXPECT_NEAR(r.wordsPerMinute, c.lpm / 5, 0.01) << c.what;
    EXPECT_NEAR(r.dahDitRatio, c.ratio, 0.001) << c.what;
    EXPECT_NEAR(r.elementGap.meanUnits, c.element, 0.001) << c.what;
    EXPECT_NEAR(r.characterGap.meanUnits, c.character, 0.001) << c.what;
    EXPECT_NEAR(r.wordGap.meanUnits, c.word, 0.001) << c.what;
    EXPECT_NEAR(r.dit.spread, 0, 1e-6) << c.what;
    EXPECT_EQ(r.wordGap.count, 4) << c.what;
    EXPECT_TRUE(r.runTogether.empty()) << c.what;
  }
}

TEST(FistReport, GivenUnevenDitsWeShouldReportTheirSpreadAndTheCharactersFurthestFromIdeal) {
  Fist uneven;
  uneven.dit = [](int n) { return n % 2 ? 1.2 : 0.8; };
  const FistReport r = fistReport(keyed("SSSS HHHH", uneven));  // 28 dits: mean 1, sample deviation 0.2 x sqrt(28/27)
  EXPECT_NEAR(r.dit.meanUnits, 1, 0.001);
  EXPECT_NEAR(r.dit.spread, 0.2 * std::sqrt(28.0 / 27.0), 0.001);
  Fist shortDahs;
  shortDahs.dah = 2;
  const FistReport t = fistReport(keyed("EEE TTT EEE", shortDahs));
  ASSERT_FALSE(t.furthest.empty());
  EXPECT_EQ(t.furthest.front().character, "T");
  EXPECT_EQ(t.furthest.front().count, 3);
  EXPECT_NEAR(t.furthest.front().deviationUnits, 1, 0.001);
  EXPECT_NE(fistReportText(t).find("Furthest from ideal: T 1.00 (x3)"), std::string::npos) << fistReportText(t);
}

TEST(FistReport, GivenAWordSentWithItsCharacterGapsSwallowedWeShouldNameItAsRunTogether) {
  // "PARIS" keyed as one character: its patterns back to back, the gaps between them element gaps.
  std::vector<DecodedCharacter> sent = keyed("THE", Fist{});
  sent.back().gapAfterUs = 7 * 60000;
  sent.push_back(DecodedCharacter{" ", "", {}, {}, 0, 0});
  DecodedCharacter paris{kUnreadable, "", {}, {}, 0, 2000000};
  for (char c : std::string("PARIS")) paris.pattern += findRow(std::string(1, c), 1)->pattern;
  for (char e : paris.pattern) paris.markUs.push_back(e == '-' ? 180000 : 60000);
  paris.gapUs.assign(paris.pattern.size() - 1, 60000);
  sent.push_back(paris);
  const FistReport r = fistReport(sent, "THE PARIS");
  ASSERT_EQ(r.runTogether.size(), 1u);
  EXPECT_EQ(r.runTogether[0].intended, "PARIS");
  EXPECT_EQ(r.runTogether[0].decoded, kUnreadable);
  EXPECT_NE(fistReportText(r).find("Ran together: \"PARIS\" sent as"), std::string::npos);
}

TEST(KeyingGraph, GivenADahTooShortWeShouldDrawItShortUnderItsIdealAtTheSamePlace) {
  Fist shortDah;
  shortDah.dah = 2;
  const std::vector<DecodedCharacter> sent = keyed("A", shortDah);
  const KeyingGraph g = keyingGraph(sent, 60000);
  ASSERT_EQ(g.sent.size(), 2u);
  ASSERT_EQ(g.ideal.size(), 2u);
  EXPECT_DOUBLE_EQ(g.sent[1].fromUnits, g.ideal[1].fromUnits);  // the dah begins where its ideal does
  EXPECT_DOUBLE_EQ(g.sent[1].toUnits - g.sent[1].fromUnits, 2);
  EXPECT_DOUBLE_EQ(g.ideal[1].toUnits - g.ideal[1].fromUnits, 3);
  EXPECT_DOUBLE_EQ(g.lengthUnits, 4);
}

TEST(FistReport, GivenNothingKeyedWeShouldSaySo) {
  EXPECT_EQ(fistReportText(fistReport({})), "Nothing keyed yet.");
}

}  // namespace
}  // namespace kl::test
