// SPDX-License-Identifier: GPL-3.0-or-later
// The pileup's log checked against what the stations really sent: a table
// of logs and the verdict of each QSO. No fixture, no clock.
#include "lessons/pileup_log.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

WorkedStation station(const char* call, const char* nr, bool gaveExchange = true) {
  return {call, {ExchangeKind::RstSerial, {{"RST", "599"}, {"NR", nr}}}, gaveExchange};
}

// The stations of the run: three that worked the learner, one that never
// heard its call.
const std::vector<WorkedStation> kStations = {station("JA1ABC", "7"), station("W1AW", "12"), station("DL1XYZ", "103"),
                                              station("K5ZD", "44", false)};

std::vector<std::string> verdicts(const LogCheck& check) {
  std::vector<std::string> names;
  for (const CheckedQso& q : check.qsos) names.push_back(verdictName(q.verdict));
  return names;
}

TEST(LogCheck, GivenLogsOfEachKindWeShouldJudgeEveryQsoAgainstWhatWasSent) {
  struct Case {
    const char* what;
    std::vector<LoggedQso> log;
    std::vector<std::string> verdicts;
    std::vector<int> stations;
  };
  const Case cases[] = {
      {"right, cut or not, any case", {{"JA1ABC", "5NN TT7"}, {"w1aw", "599 12"}}, {"right", "right"}, {0, 1}},
      {"a busted exchange", {{"DL1XYZ", "599 130"}}, {"busted exchange"}, {2}},
      {"a busted call: one letter wrong", {{"JA1ABD", "599 7"}}, {"busted call"}, {0}},
      {"a busted call: one dropped", {{"DL1XY", "599 103"}}, {"busted call"}, {2}},
      {"a busted call: one added", {{"W1AAW", "599 12"}}, {"busted call"}, {1}},
      {"a busted call: a ? for a character", {{"JA1A?C", "599 7"}}, {"busted call"}, {0}},
      {"a busted call: a ? and one wrong", {{"DL?XYY", "599 103"}}, {"busted call"}, {2}},
      {"two wrong is no station", {{"JA1AXX", "599 7"}}, {"not in log"}, {-1}},
      {"a station that never heard its call", {{"K5ZD", "599 44"}}, {"not in log"}, {-1}},
      {"a call nobody sent", {{"VK2ABC", "599 1"}}, {"not in log"}, {-1}},
      {"a duplicate", {{"W1AW", "599 12"}, {"W1AW", "599 12"}}, {"right", "duplicate"}, {1, 1}},
      {"the busted call of a station logged right after it",
       {{"JA1ABD", "599 7"}, {"JA1ABC", "599 7"}},
       {"not in log", "right"},
       {-1, 0}},
      {"two busts of one station", {{"W1AX", "599 12"}, {"W1AY", "599 12"}}, {"busted call", "not in log"}, {1, -1}},
      {"an empty call", {{"", "599 7"}}, {"not in log"}, {-1}},
  };
  for (const Case& c : cases) {
    const LogCheck check = checkLog(c.log, kStations, 300);
    EXPECT_EQ(verdicts(check), c.verdicts) << c.what;
    std::vector<int> matched;
    for (const CheckedQso& q : check.qsos) matched.push_back(q.station);
    EXPECT_EQ(matched, c.stations) << c.what;
  }
}

TEST(LogCheck, GivenAMixedLogWeShouldCountEachVerdictJudgeTheFieldsAndGiveTheRate) {
  const std::vector<LoggedQso> log = {
      {"JA1ABC", "5NN TT7", 20}, {"W1AW", "599 21", 45}, {"DL1XYA", "599 103", 80}, {"VK2ABC", "599 1", 120},
      {"JA1ABC", "599 7", 150},
  };
  const LogCheck check = checkLog(log, kStations, 300);
  EXPECT_EQ(check.right, 1);
  EXPECT_EQ(check.bustedExchange, 1);
  EXPECT_EQ(check.bustedCall, 1);
  EXPECT_EQ(check.notInLog, 1);
  EXPECT_EQ(check.duplicates, 1);
  EXPECT_DOUBLE_EQ(check.ratePerHour, 12.0);  // one right QSO in five minutes
  EXPECT_EQ(verdictsText(check.qsos[1].fields), "RST right, NR 12 typed 21");
  EXPECT_EQ(verdictsText(check.qsos[2].fields), "RST right, NR right");  // the busted call's exchange, for the list
  EXPECT_TRUE(check.qsos[3].fields.empty());
  EXPECT_EQ(check.qsos[4].logged.atSeconds, 150);
  EXPECT_DOUBLE_EQ(checkLog(log, kStations, 0).ratePerHour, 0.0);
  EXPECT_EQ(checkLog({}, kStations, 300).qsos.size(), 0u);
}

TEST(LogCheck, GivenAHostileCallWeShouldFindNoStationNearIt) {
  const LogCheck check = checkLog({{std::string(5000, '?'), "599 7"}, {"??????", ""}}, kStations, 60);
  EXPECT_EQ(verdicts(check), (std::vector<std::string>{"not in log", "busted call"}));
  EXPECT_EQ(verdictsText(check.qsos[1].fields), "RST 599 missing, NR 7 missing");
}

}  // namespace
}  // namespace kl
