// SPDX-License-Identifier: GPL-3.0-or-later
// The contest exchanges: drawn per kind, keyed with cut numbers, and typed
// copies judged field by field. No fixture, no clock.
#include "lessons/contest_exchange.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kl {
namespace {

Exchange serial(const char* rst, const char* nr) { return {ExchangeKind::RstSerial, {{"RST", rst}, {"NR", nr}}}; }
Exchange zone(const char* z) { return {ExchangeKind::RstZone, {{"RST", "599"}, {"ZONE", z}}}; }
Exchange area(const char* a) { return {ExchangeKind::RstArea, {{"RST", "599"}, {"AREA", a}}}; }
Exchange areaPower(const char* a, const char* p) {
  return {ExchangeKind::RstAreaPower, {{"RST", "599"}, {"AREA", a}, {"POWER", p}}};
}

CutNumbers cuts(bool nine, bool zero, bool one, bool five) { return {nine, zero, one, five}; }

TEST(SentExchange, GivenEachKindAndCutWeShouldKeyItAsContestsDo) {
  struct Case {
    Exchange exchange;
    CutNumbers cut;
    const char* keyed;
  };
  const Case cases[] = {
      {serial("599", "7"), {}, "5NN TT7"},                              // the usual: 9 as N, 0 as T, led by zeros
      {serial("599", "7"), cuts(false, false, false, false), "599 007"},
      {serial("599", "123"), {}, "5NN 123"},
      {serial("599", "1905"), cuts(true, true, true, true), "5NN ANTE"},  // the RST keeps its 5, the number not
      {serial("579", "90"), {}, "57N TNT"},
      {serial("599", "15"), cuts(false, false, true, true), "599 0AE"},  // no T: the zero stays a digit
      {zone("14"), {}, "5NN 14"},
      {zone("5"), {}, "5NN T5"},                                         // a zone keyed in two digits
      {zone("40"), cuts(false, true, false, false), "599 4T"},
      {area("10"), {}, "5NN 1T"},                                        // Tokyo
      {area("02"), cuts(true, true, true, false), "5NN T2"},
      {area("101"), cuts(true, true, true, false), "5NN ATA"},           // Soya, Hokkaido
      {areaPower("25", "H"), {}, "5NN 25H"},                             // the power letter on its number
      {areaPower("109", "M"), cuts(true, false, false, false), "5NN 10NM"},
  };
  for (const Case& c : cases) EXPECT_EQ(sentExchange(c.exchange, c.cut), c.keyed) << exchangeValues(c.exchange);
}

TEST(UncutField, GivenCutLettersTypedWeShouldReadTheirDigits) {
  EXPECT_EQ(uncutField("5nn", "RST"), "599");
  EXPECT_EQ(uncutField("TT7", "NR"), "007");
  EXPECT_EQ(uncutField("1t", "AREA"), "10");
  EXPECT_EQ(uncutField("ante", "NR"), "1905");
  EXPECT_EQ(uncutField("h", "POWER"), "H");  // a letter field keeps its letter
  EXPECT_EQ(uncutField("1X3", "NR"), "1X3");  // no cut letter: left as typed
}

TEST(JudgeExchange, GivenCopiesRightWrongShortAndLongWeShouldJudgeEachField) {
  struct Case {
    const char* what;
    Exchange sent;
    const char* typed;
    const char* verdicts;
  };
  const Case cases[] = {
      {"typed uncut", serial("599", "7"), "599 007", "RST right, NR right"},
      {"typed cut, lower case", serial("599", "7"), "5nn tt7", "RST right, NR right"},
      {"no leading zeros", serial("599", "7"), "599 7", "RST right, NR right"},
      {"blanks around", serial("599", "123"), "  5NN   123 ", "RST right, NR right"},
      {"a number wrong", serial("599", "123"), "5NN 132", "RST right, NR 123 typed 132"},
      {"a report wrong", serial("579", "123"), "599 123", "RST 579 typed 599, NR right"},
      {"the report left out", serial("599", "123"), "123", "RST 599 missing, NR right"},
      {"the number left out", serial("599", "123"), "5NN", "RST right, NR 123 missing"},
      {"nothing typed", serial("599", "123"), "", "RST 599 missing, NR 123 missing"},
      {"one too many", serial("599", "123"), "5NN 123 55", "RST right, NR right, one too many: 55"},
      {"a word split", serial("599", "123"), "5NN 12 3", "RST right, NR 123 typed 12, one too many: 3"},
      {"a zone", zone("5"), "5nn t5", "RST right, ZONE right"},
      {"a zone without its zero", zone("5"), "599 5", "RST right, ZONE right"},
      {"a zone wrong", zone("14"), "599 15", "RST right, ZONE 14 typed 15"},
      {"a prefecture cut", area("10"), "5nn 1t", "RST right, AREA right"},
      {"a prefecture without its zero", area("02"), "599 2", "RST right, AREA right"},
      {"a district", area("101"), "599 ata", "RST right, AREA right"},
      {"a district for a prefecture", area("10"), "599 110", "RST right, AREA 10 typed 110"},
      {"the power glued", areaPower("10", "H"), "5nn 1th", "RST right, AREA right, POWER right"},
      {"the power apart", areaPower("10", "H"), "599 10 h", "RST right, AREA right, POWER right"},
      {"the power wrong", areaPower("10", "H"), "599 10M", "RST right, AREA right, POWER H typed M"},
      {"the power left out", areaPower("10", "H"), "599 10", "RST right, AREA right, POWER H missing"},
      {"a cut letter is no power", areaPower("10", "L"), "599 1T", "RST right, AREA right, POWER L missing"},
  };
  for (const Case& c : cases) {
    const std::vector<FieldVerdict> verdicts = judgeExchange(c.sent, c.typed);
    EXPECT_EQ(verdictsText(verdicts), c.verdicts) << c.what;
    EXPECT_EQ(allRight(verdicts), std::string(c.verdicts).find("typed") == std::string::npos &&
                                      std::string(c.verdicts).find("missing") == std::string::npos &&
                                      std::string(c.verdicts).find("too many") == std::string::npos)
        << c.what;
  }
}

TEST(JudgeExchange, GivenAWrongFieldWeShouldKeepWhatWasTypedAndCountTheFaults) {
  const std::vector<FieldVerdict> v = judgeExchange(serial("599", "123"), "5nn 1e2 7");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].typed, "5NN");  // as typed, upper case
  EXPECT_EQ(v[1].sent, "123");
  EXPECT_EQ(v[1].typed, "1E2");
  EXPECT_EQ(v[2].name, kExtraField);
  EXPECT_EQ(fieldsWrong(v), 2);
}

TEST(DrawExchange, GivenManySeedsWeShouldDrawEveryKindWithinItsRange) {
  std::set<int> zones, areas;
  std::map<std::string, int> powers, reports;
  for (std::uint64_t seed = 0; seed < 4000; ++seed) {
    const Exchange s = drawExchange(ExchangeKind::RstSerial, 42, seed);
    ASSERT_EQ(exchangeValues(s).substr(3), " 42");
    ++reports[s.fields[0].value];
    zones.insert(std::stoi(drawExchange(ExchangeKind::RstZone, 0, seed).fields[1].value));
    const Exchange a = drawExchange(ExchangeKind::RstAreaPower, 0, seed);
    ASSERT_EQ(a.fields.size(), 3u);
    areas.insert(std::stoi(a.fields[1].value));
    ++powers[a.fields[2].value];
    ASSERT_EQ(a.fields[1].value.size() >= 2, true) << a.fields[1].value;  // "02", not "2"
  }
  EXPECT_EQ(zones.size(), 40u);
  EXPECT_EQ(*zones.begin(), 1);
  EXPECT_EQ(*zones.rbegin(), 40);
  EXPECT_EQ(areas.size(), 47u + 14u);  // 02..48 and 101..114
  EXPECT_EQ(*areas.begin(), 2);
  EXPECT_EQ(areas.count(48), 1u);
  EXPECT_EQ(areas.count(49), 0u);
  EXPECT_EQ(*areas.rbegin(), 114);
  EXPECT_EQ(powers.size(), 4u);
  EXPECT_GT(reports["599"], 3400);  // nearly every report is 599
  EXPECT_EQ(drawExchange(ExchangeKind::RstZone, 0, 9).fields[1].value, drawExchange(ExchangeKind::RstZone, 0, 9).fields[1].value);
}

TEST(ExchangeValues, GivenTheRecordsValuesWeShouldRebuildTheExchangeAndItsJudgement) {
  const Exchange sent = areaPower("10", "H");
  EXPECT_EQ(exchangeValues(sent), "599 10 H");
  const std::optional<Exchange> back = exchangeOfValues(ExchangeKind::RstAreaPower, exchangeValues(sent));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(verdictsText(judgeExchange(*back, "5NN 1TM")), "RST right, AREA right, POWER H typed M");
  EXPECT_FALSE(exchangeOfValues(ExchangeKind::RstAreaPower, "599 10").has_value());
  EXPECT_EQ(exchangeKinds(1), (std::vector<ExchangeKind>{ExchangeKind::RstSerial, ExchangeKind::RstZone}));
  EXPECT_EQ(exchangeKinds(2), (std::vector<ExchangeKind>{ExchangeKind::RstArea, ExchangeKind::RstAreaPower}));
}

}  // namespace
}  // namespace kl
