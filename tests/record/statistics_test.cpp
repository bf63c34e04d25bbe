// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of the progress window, as a table of small recorded sets
// against the figures expected of them.
#include <gtest/gtest.h>

#include <vector>

#include "record/statistics.h"
#include "tests/record/record_fixture.h"

namespace kl {
namespace {

// "A:3/2/500" per character (answers/right/median, "-" for no median),
// "C>X*2" per confusion, "12-20:5/4/400" per day, joined by blanks.
std::string characters(const ProgressFigures& f) {
  std::string s;
  for (const CharacterFigures& c : f.characters)
    s += (s.empty() ? "" : " ") + std::string(1, static_cast<char>(c.character)) + ":" + std::to_string(c.answers) + "/" +
         std::to_string(c.right) + "/" + (c.medianReactionMs ? std::to_string(*c.medianReactionMs) : "-");
  return s;
}
std::string confusions(const ProgressFigures& f) {
  std::string s;
  for (const Confusion& c : f.confusions)
    s += (s.empty() ? "" : " ") + std::string(1, static_cast<char>(c.heard)) + ">" + std::string(1, static_cast<char>(c.typed)) +
         "*" + std::to_string(c.count);
  return s;
}
std::string days(const ProgressFigures& f) {
  std::string s;
  for (const DayFigures& d : f.days)
    s += (s.empty() ? "" : " ") + d.day.substr(5) + ":" + std::to_string(d.answers) + "/" + std::to_string(d.right) + "/" +
         (d.medianReactionMs ? std::to_string(*d.medianReactionMs) : "-");
  return s;
}

class Statistics : public RecordFolder {};

constexpr const char* kToday = "2026-12-20";

TEST_F(Statistics, GivenSmallRecordedSetsWeShouldGiveTheExpectedFigures) {
  const std::vector<Answer> week = {
      answer("2026-12-13 23:59:59", 'A', 'A', 900),  // 7 days back: outside the last 7 days
      answer("2026-12-14 00:00:00", 'A', 'A', 700),  // 6 days back: inside
      answer("2026-12-19 12:00:00", 'A', 'B', 100),
      answer("2026-12-20 08:00:00", 'A', 'A', 400),
      answer("2026-12-20 08:00:05", 'A', 'A', 600),
      answer("2026-12-20 08:00:09", 'A', 'R', 150),
      answer("2026-12-20 08:00:12", 'B', 'B', 300),
      answer("2026-12-20 08:00:15", 'B', 'B', 301),
      answer("2026-12-20 08:00:19", 'C', 'X', 800),
      answer("2026-12-20 08:00:21", 'E', 'E', std::nullopt),
      answer("2026-12-20 08:00:30", '\xC7', '\xD2', 500, 2),  // JAPANESE: never in the ENGLISH figures
  };
  const struct {
    const char* what;
    Period period;
    int language;
    int answers;
    const char* characters;
    const char* confusions;
    const char* days;
  } cases[] = {
      {"today: medians of the right answers only, a half rounded up, none without a time", Period::Today, 1, 7,
       "A:3/2/500 B:2/2/301 C:1/0/- E:1/1/-", "A>R*1 C>X*1", "12-20:7/5/351"},
      {"the last 7 days: today and the six days before", Period::Last7Days, 1, 9,
       "A:5/3/600 B:2/2/301 C:1/0/- E:1/1/-", "A>B*1 A>R*1 C>X*1", "12-14:1/1/700 12-19:1/0/- 12-20:7/5/351"},
      {"all", Period::All, 1, 10, "A:6/4/650 B:2/2/301 C:1/0/- E:1/1/-", "A>B*1 A>R*1 C>X*1",
       "12-13:1/1/900 12-14:1/1/700 12-19:1/0/- 12-20:7/5/351"},
      {"the other language", Period::All, 2, 1, "\xC7:1/0/-", "\xC7>\xD2*1", "12-20:1/0/-"},
  };
  RecordDb db = openRecord(pathOf("keylark.db"));
  for (const Answer& a : week) addAnswer(db.get(), a);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgressFigures f = progressFigures(db.get(), c.language, c.period, kToday);
    EXPECT_EQ(f.answers, c.answers);
    EXPECT_EQ(characters(f), c.characters);
    EXPECT_EQ(confusions(f), c.confusions);
    EXPECT_EQ(days(f), c.days);
  }
}

TEST_F(Statistics, GivenManyConfusionsWeShouldListTheTenMostFrequentFirst) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  // 12 different confusions; Q>Z three times, M>N twice, the rest once.
  const char* pairs[] = {"QZ", "MN", "QZ", "AB", "CD", "EF", "GH", "IJ", "KL", "MN", "OP", "QZ", "RS", "TU", "VW"};
  for (const char* p : pairs) addAnswer(db.get(), answer("2026-12-20 08:00:00", p[0], p[1]));
  const ProgressFigures f = progressFigures(db.get(), 1, Period::All, kToday);
  EXPECT_EQ(confusions(f), "Q>Z*3 M>N*2 A>B*1 C>D*1 E>F*1 G>H*1 I>J*1 K>L*1 O>P*1 R>S*1");
  EXPECT_EQ(accuracyOf(0, 15), 0.0);
}

TEST_F(Statistics, GivenAnEmptyRecordWeShouldGiveNoFigures) {
  RecordDb db = openRecord(pathOf("keylark.db"));
  const ProgressFigures f = progressFigures(db.get(), 1, Period::All, kToday);
  EXPECT_EQ(f.answers, 0);
  EXPECT_TRUE(f.characters.empty() && f.confusions.empty() && f.days.empty());
  EXPECT_EQ(weakestCharacters(f), "");
}

TEST_F(Statistics, GivenFiguresWeShouldCramTheLowestAccuracyFirstThenTheSlowest) {
  ProgressFigures f;
  f.characters = {
      {' ', 5, 0, std::nullopt},  // a blank is never crammed
      {'A', 4, 4, 300}, {'B', 4, 2, 350}, {'C', 2, 1, 900},  // B and C both at 50 %: C is slower
      {'D', 3, 0, std::nullopt}, {'E', 4, 4, 800}, {'F', 4, 4, std::nullopt},  // no time counts as slowest
  };
  EXPECT_EQ(weakestCharacters(f), "DCBFEA");
  EXPECT_EQ(weakestCharacters(f, 3), "DCB");

  ProgressFigures many;
  for (char c = '!'; c <= 'Z'; ++c) many.characters.push_back({static_cast<std::uint8_t>(c), 10, c % 7, 400});
  EXPECT_EQ(weakestCharacters(many).size(), 20u);
}

}  // namespace
}  // namespace kl
