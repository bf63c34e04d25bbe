// SPDX-License-Identifier: GPL-3.0-or-later
// The drills' calls: a thousand of each draw well formed by the prefix table,
// the rare forms rare, no call twice, the same seed the same calls; and the
// table's judgement of calls written by hand.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "lessons/callsigns.h"

namespace kl::test {
namespace {

constexpr int kEnglish = 1;
constexpr int kJapanese = 2;

std::vector<std::string> draw(int language, std::uint64_t seed, int count) {
  CallsignDraw calls(language, seed);
  std::vector<std::string> drawn;
  for (int i = 0; i < count; ++i) drawn.push_back(calls.next());
  return drawn;
}

// The call without its rare form: "DL/G4ABC" and "G4ABC/P" are G4ABC.
std::string homeCall(const std::string& call) {
  const std::size_t slash = call.find('/');
  if (slash == std::string::npos) return call;
  const std::string before = call.substr(0, slash), after = call.substr(slash + 1);
  return after.size() > 1 && after.find_first_of("0123456789") != std::string::npos ? after : before;
}

TEST(CallsignDraw, GivenAThousandCallsOfEachDrawWeShouldFindEveryOneWellFormedAndNoneTwice) {
  for (int language : {kEnglish, kJapanese}) {
    for (std::uint64_t seed : {0ull, 1ull, 20270104ull}) {
      SCOPED_TRACE(testing::Message() << "language " << language << ", seed " << seed);
      std::set<std::string> homes;
      for (const std::string& call : draw(language, seed, 1000)) {
        EXPECT_TRUE(wellFormedCall(call, language)) << call;
        EXPECT_TRUE(homes.insert(homeCall(call)).second) << call << " drawn twice";
      }
    }
  }
}

TEST(CallsignDraw, GivenTheSameSeedWeShouldDrawTheSameCallsAndGivenAnotherOthers) {
  EXPECT_EQ(draw(kEnglish, 7, 200), draw(kEnglish, 7, 200));
  EXPECT_EQ(draw(kJapanese, 7, 200), draw(kJapanese, 7, 200));
  EXPECT_NE(draw(kEnglish, 7, 20), draw(kEnglish, 8, 20));
}

// Ten thousand calls of a draw: each rare form on a few calls in a hundred,
// the table's everyday prefixes the most of them.
TEST(CallsignDraw, GivenTenThousandWorldCallsWeShouldSeeTheRareFormsRarelyAndTheBigCountriesOften) {
  int portable = 0, slashP = 0, mobile = 0, qrp = 0, american = 0, japanese = 0;
  std::set<char> digits;
  for (const std::string& call : draw(kEnglish, 42, 10000)) {
    const std::string home = homeCall(call);
    if (call.find('/') != std::string::npos && call.starts_with(home + "/") == false) ++portable;
    if (call.ends_with("/P")) ++slashP;
    if (call.ends_with("/M")) ++mobile;
    if (call.ends_with("/QRP")) ++qrp;
    if (std::string("KNWA").find(home[0]) != std::string::npos) ++american;
    if (home.starts_with("J") || home.starts_with("7") || home.starts_with("8")) ++japanese;
    if (home.starts_with("K")) digits.insert(home[home.find_first_of("0123456789")]);
  }
  EXPECT_GT(portable, 50);
  EXPECT_LT(portable, 300);
  EXPECT_GT(slashP, 50);
  EXPECT_LT(slashP, 300);
  EXPECT_GT(mobile, 30);
  EXPECT_LT(mobile, 200);
  EXPECT_GT(qrp, 10);
  EXPECT_LT(qrp, 120);
  EXPECT_LT(portable + slashP + mobile + qrp, 800);  // a few per cent in all
  EXPECT_GT(american, 2000);
  EXPECT_LT(american, 4000);
  EXPECT_GT(japanese, 400);
  EXPECT_LT(japanese, 1500);
  EXPECT_EQ(digits.size(), 10u);  // every US district
}

TEST(CallsignDraw, GivenTenThousandJapaneseCallsWeShouldSeeOnlyJapaneseSeriesAndTheSpecialEventsRare) {
  std::map<std::string, int> series;
  int away = 0, qrp = 0;
  for (const std::string& call : draw(kJapanese, 42, 10000)) {
    const std::string home = homeCall(call);
    ++series[home.substr(0, 2)];
    if (call.size() == home.size() + 2) ++away;
    if (call.ends_with("/QRP")) ++qrp;
  }
  int specialEvents = 0;
  for (const auto& [prefix, count] : series) {
    EXPECT_TRUE(prefix == "JA" || (prefix[0] == 'J' && prefix[1] >= 'E' && prefix[1] <= 'R') ||
                ((prefix[0] == '7' || prefix[0] == '8') && prefix[1] >= 'J' && prefix[1] <= 'N'))
        << prefix;
    if (prefix[0] == '8') specialEvents += count;
  }
  EXPECT_GT(series["JA"], 1500);
  EXPECT_GT(specialEvents, 0);
  EXPECT_LT(specialEvents, 300);
  EXPECT_GT(away, 100);
  EXPECT_LT(away, 400);
  EXPECT_GT(qrp, 10);
  EXPECT_LT(qrp, 120);
}

TEST(CallsignDraw, GivenCallsWrittenByHandWeShouldJudgeThemByThePrefixTable) {
  struct Case {
    const char* call;
    int language;
    bool wellFormed;
  };
  const Case cases[] = {
      {"K1ABC", kEnglish, true},      {"W6XY", kEnglish, true},      {"N0A", kEnglish, true},
      {"AA1A", kEnglish, true},       {"AK7XY", kEnglish, true},     {"KB9ABC", kEnglish, true},
      {"KH6AB", kEnglish, true},      {"KL7ABC", kEnglish, true},    {"VE3ABC", kEnglish, true},
      {"VA7XY", kEnglish, true},      {"DL1ABC", kEnglish, true},    {"DO1ABC", kEnglish, true},
      {"G4ABC", kEnglish, true},      {"M0XYZ", kEnglish, true},     {"2E0ABC", kEnglish, true},
      {"GM3AB", kEnglish, true},      {"VK2ABC", kEnglish, true},    {"JA1ABC", kEnglish, true},
      {"9A2AJ", kEnglish, true},      {"S51ABC", kEnglish, true},    {"UA9A", kEnglish, true},
      {"DL/G4ABC", kEnglish, true},   {"EA8/DL1ABC", kEnglish, true}, {"G4ABC/P", kEnglish, true},
      {"K1ABC/M", kEnglish, true},    {"OK1ABC/QRP", kEnglish, true}, {"JA1ABC/3", kJapanese, true},
      {"JH1ABC", kJapanese, true},    {"7K3ABC", kJapanese, true},   {"8J1ABC", kJapanese, true},
      {"JA1AB", kJapanese, true},     {"JR0ABC/QRP", kJapanese, true},
      // A prefix the table lacks, a digit or a suffix its country does not give.
      {"QQ1ABC", kEnglish, false},    {"K1ABCD", kEnglish, false},   {"K1", kEnglish, false},
      {"KA1", kEnglish, false},       {"KL1ABC", kEnglish, false},   {"VA9ABC", kEnglish, false},
      {"M2ABC", kEnglish, false},     {"2E5ABC", kEnglish, false},   {"HB5ABC", kEnglish, false},
      {"DOABC", kEnglish, false},     {"DL1A2C", kEnglish, false},   {"dl1abc", kEnglish, false},
      {"", kEnglish, false},          {"JH1AB", kJapanese, false},   {"7K5ABC", kJapanese, false},
      // The rare forms: one at most, each in its own draw.
      {"DL/G4ABC/P", kEnglish, false}, {"G4ABC/X", kEnglish, false}, {"G4ABC/", kEnglish, false},
      {"/G4ABC", kEnglish, false},    {"DL/DK1ABC", kEnglish, false}, {"XX/G4ABC", kEnglish, false},
      {"G4ABC/3", kEnglish, false},   {"JA1ABC/1", kJapanese, false}, {"JA1ABC/#", kJapanese, false},
      {"JA1ABC/P", kJapanese, false}, {"DL/JA1ABC", kJapanese, false},
      // Each draw its own calls.
      {"K1ABC", kJapanese, false},    {"JA1ABC", kEnglish, true},
  };
  for (const Case& c : cases) EXPECT_EQ(wellFormedCall(c.call, c.language), c.wellFormed) << c.call;
}

}  // namespace
}  // namespace kl::test
