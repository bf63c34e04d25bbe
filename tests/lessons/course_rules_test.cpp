// SPDX-License-Identifier: GPL-3.0-or-later
// The course's core without a window: its orders, the gate at its edges, the
// weights as a simulated learner meets them, the copy scorer and the blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "lessons/copy_blocks.h"
#include "lessons/copy_score.h"
#include "lessons/course_display.h"
#include "lessons/course_data.h"
#include "lessons/course_order.h"
#include "lessons/course_rules.h"
#include "lessons/course_state.h"
#include "morse/code_table.h"
#include "record/statistics.h"
#include "runtime/basic.h"
#include "runtime/text.h"

namespace kl::test {
namespace {

int patternDistance(const std::string& a, const std::string& b) {
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = up;
    }
  }
  return row[b.size()];
}

TEST(CourseOrder, GivenEnglishWeShouldTeachTheKochOrder) {
  EXPECT_EQ(courseOrder(1), "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X");
}

TEST(CourseOrder, GivenJapaneseWeShouldTeachEveryWabunKanaAndSignOnceNeverBesideItsNearestLookalike) {
  const std::string& order = courseOrder(2);
  std::string expected = cp932FromUtf8("ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳｨﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼｪﾋﾓｾｽﾝﾞﾟｰ､｣()");
  std::string sorted = order;
  std::sort(expected.begin(), expected.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, expected);
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size() && j <= i + 3; ++j) {
      const CodeRow* a = findRow(order.substr(i, 1), 2);
      const CodeRow* b = findRow(order.substr(j, 1), 2);
      ASSERT_TRUE(a && b);
      EXPECT_GE(patternDistance(a->pattern, b->pattern), 2) << utf8FromCp932(order.substr(i, 1)) << " "
                                                           << utf8FromCp932(order.substr(j, 1));
    }
}

// Answers to one character, the wrong ones first.
struct AnswerRun {
  char c;
  int answers, right;
  int reactionMs = 600;  // [ms]
};

AnswerHistory historyOf(const std::vector<AnswerRun>& runs) {
  AnswerHistory h;
  for (const AnswerRun& r : runs)
    for (int i = 0; i < r.answers; ++i) {
      const bool right = i >= r.answers - r.right;
      const auto c = static_cast<std::uint8_t>(r.c);
      remember(h, {c, right ? c : static_cast<std::uint8_t>('T'), right, r.reactionMs});
    }
  return h;
}

TEST(CourseGate, GivenAnswersAtTheEdgesWeShouldOpenTheGateOnlyWhenEveryFigureIsMet) {
  struct Case {
    const char* what;
    std::vector<AnswerRun> runs;  // of K, then M the newest
    bool holds;
  };
  const GateRule rule;  // 90 %, 1000 ms
  for (const Case& c : {
           Case{"the newest 47 of 50 right", {{'K', 50, 50}, {'M', 50, 47}}, true},
           Case{"the newest 46 of 50 right", {{'K', 50, 50}, {'M', 50, 46}}, false},
           Case{"the newest answered 49 times, all right", {{'K', 51, 51}, {'M', 49, 49}}, false},
           Case{"the newest 91 of its last 100 right", {{'K', 50, 50}, {'M', 100, 91}}, true},
           Case{"the newest 90 of its last 100 right", {{'K', 50, 50}, {'M', 100, 90}}, false},
           Case{"misses before the newest's last 100", {{'K', 50, 50}, {'M', 10, 0}, {'M', 100, 91}}, true},
           Case{"K 45 of its last 50 right", {{'K', 50, 45}, {'M', 50, 50}}, true},
           Case{"K 44 of its last 50 right", {{'K', 50, 44}, {'M', 50, 50}}, false},
           Case{"K 50 of its last 50, 89 of its last 100", {{'K', 100, 89}, {'M', 50, 50}}, false},
           Case{"K 50 of its last 50, 90 of its last 100", {{'K', 100, 90}, {'M', 50, 50}}, true},
           Case{"the set 85 of its last 100 right", {{'M', 10, 10}, {'K', 10, 0}, {'K', 50, 45}, {'M', 40, 40}}, false},
           Case{"the newest's median 999 ms", {{'K', 50, 50}, {'M', 50, 50, 999}}, true},
           Case{"the newest's median 1000 ms", {{'K', 50, 50}, {'M', 50, 50, 1000}}, false},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gateHolds(gateFigures("KM", historyOf(c.runs), rule), rule), c.holds);
  }
  // Both figures are the learner's to set.
  const AnswerHistory h = historyOf({{'K', 50, 42}, {'M', 50, 45, 1200}});
  EXPECT_FALSE(gateHolds(gateFigures("KM", h, rule), rule));
  EXPECT_TRUE(gateHolds(gateFigures("KM", h, GateRule{80, 1500}), GateRule{80, 1500}));
}

TEST(CourseGate, GivenAWeakOlderCharacterWeShouldHoldTheCourseAndAskItFirst) {
  const GateRule rule;
  // M learnt before U is 44 of its last 50 right (54 of its last 60); K is weak only before its last 100.
  const AnswerHistory h =
      historyOf({{'K', 20, 0}, {'K', 100, 100}, {'M', 10, 10, 500}, {'M', 50, 44, 500}, {'U', 100, 100, 500}});
  const GateFigures f = gateFigures("KMU", h, rule);
  EXPECT_EQ(std::string(1, static_cast<char>(f.holding)) + " " + std::to_string(f.holdingRight) + " of " +
                std::to_string(f.holdingAnswers),
            "M 44 of 50");
  EXPECT_TRUE(newestKnown(f, rule));
  EXPECT_FALSE(gateHolds(f, rule));
  const std::vector<double> w = questionWeights("KMU", h, 0, rule);
  EXPECT_GE(w[1], kNewestShare * (w[0] + w[2]) - 1e-9);
  // Of two below the accuracy set, the weaker holds; and one right answer more lets the course go on.
  EXPECT_EQ(gateFigures("KMU", historyOf({{'K', 50, 40}, {'M', 50, 44}, {'U', 100, 100}}), rule).holding, 'K');
  AnswerHistory better = h;
  remember(better, {'M', 'M', true, 500});
  EXPECT_TRUE(gateHolds(gateFigures("KMU", better, rule), rule));
}

TEST(CourseGate, GivenAnswersOfCharactersOutsideTheSetWeShouldCountOnlyTheLearntOnes) {
  AnswerHistory h = historyOf({{'K', 50, 50}, {'M', 50, 50}});
  for (int i = 0; i < 50; ++i) remember(h, {'Q', 'X', false, 500});  // a cram of other characters
  EXPECT_TRUE(gateHolds(gateFigures("KM", h, GateRule{}), GateRule{}));
}

// The share of learners knowing the newest M at `accuracy` that pass the
// gate within 200 of M's answers; K known, each answer to M followed by two
// right ones to K (the newest is about a third of the questions), the gate
// asked after every answer as the course asks it.
double passShare(double accuracy, int runs) {
  const GateRule rule;
  int passed = 0;
  for (int run = 0; run < runs; ++run) {
    AnswerHistory h = historyOf({{'K', 100, 100, 400}});
    bool pass = false;
    for (int m = 0; m < 200 && !pass; ++m) {
      const bool right = rnd() < accuracy;
      remember(h, {'M', static_cast<std::uint8_t>(right ? 'M' : 'E'), right, 400});
      pass = gateHolds(gateFigures("KM", h, rule), rule);
      for (int k = 0; k < 2 && !pass; ++k) {
        remember(h, {'K', 'K', true, 400});
        pass = gateHolds(gateFigures("KM", h, rule), rule);
      }
    }
    passed += pass;
  }
  return static_cast<double>(passed) / runs;
}

TEST(CourseGate, GivenLearnersKnowingTheNewestAtSeveralAccuraciesWeShouldPassOnlyThoseKnowingItAt90PercentOrBetter) {
  seedRandom(20270103);
  struct Case {
    double accuracy, atLeast, atMost;  // the share passed
  };
  // bench/gate_bench.cpp gives the same figures over 4000 runs each.
  for (const Case& c : {Case{0.70, 0, 0.01}, Case{0.80, 0, 0.05}, Case{0.90, 0.80, 1}, Case{0.95, 0.98, 1}}) {
    const double passed = passShare(c.accuracy, 300);
    EXPECT_GE(passed, c.atLeast) << c.accuracy;
    EXPECT_LE(passed, c.atMost) << c.accuracy;
  }
}

// A learner who knows each character with a probability of its own, and is
// slower on a character the fewer times it has heard it.
struct SimulatedLearner {
  std::map<std::uint8_t, double> wrongRate;         // default `usualWrong`
  std::map<std::uint8_t, std::uint8_t> confusedWith;  // a wrong answer types this one
  double usualWrong = 0.03;
  std::map<std::uint8_t, int> heard;

  Outcome answer(std::uint8_t asked, const std::string& learnt) {
    const int times = ++heard[asked];
    const double wrong = wrongRate.count(asked) ? wrongRate[asked] : (times < 15 ? 0.3 : usualWrong);
    const int reactionMs = std::max(350, 1600 - 60 * times);
    if (rnd() >= wrong) return {asked, asked, true, reactionMs};
    std::uint8_t typed = confusedWith.count(asked) ? confusedWith[asked] : 0;
    if (!typed) typed = static_cast<std::uint8_t>(learnt[static_cast<std::size_t>(randomChoice(static_cast<int>(learnt.size())) - 1)]);
    if (typed == asked) typed = '?';
    return {asked, typed, false, reactionMs + 300};
  }
};

// The gate worked out afresh from every answer given, as a learner would
// check it by hand: the set's last 100 at least 90 % right, each older
// character's last 50 and last 100 at least 90 % right, the newest's last
// 100 (at least 50) with as many right as its lower bound asks, their
// median under 1 s.
bool gateByHand(const std::vector<Outcome>& all, const std::string& learnt) {
  int answers = 0, right = 0;
  std::map<std::uint8_t, int> count, rightOf, rightOf50;
  std::vector<int> reactions;
  const auto newest = static_cast<std::uint8_t>(learnt.back());
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (learnt.find(static_cast<char>(it->expected)) == std::string::npos) continue;
    if (answers < 100) ++answers, right += it->right;
    if (count[it->expected] == 100) continue;
    ++count[it->expected], rightOf[it->expected] += it->right;
    if (count[it->expected] <= 50) rightOf50[it->expected] += it->right;
    if (it->expected == newest && it->right) reactions.push_back(*it->reactionMs);
  }
  for (char c : learnt.substr(0, learnt.size() - 1)) {
    const auto b = static_cast<std::uint8_t>(c);
    if (rightOf50[b] * 10 < std::min(count[b], 50) * 9 || rightOf[b] * 10 < count[b] * 9) return false;
  }
  std::sort(reactions.begin(), reactions.end());
  const std::optional<int> median = medianOf(reactions);
  return answers == 100 && right >= 90 && count[newest] >= 50 &&
         rightOf[newest] >= newestRightNeeded(count[newest], GateRule{}) && median && *median < 1000;
}

class CourseLearner : public ::testing::Test {
 protected:
  void SetUp() override {
    resetCourse();
    seedRandom(20261220);
  }
  // Asks `questions` questions of the English course; returns how often each character was asked, in order.
  std::vector<std::uint8_t> ask(SimulatedLearner& learner, int questions, bool growing) {
    std::vector<std::uint8_t> asked;
    std::vector<Outcome> all;
    for (int q = 0; q < questions; ++q) {
      CourseLanguage& place = courseOf(1);
      const std::string before = learntText(place);
      const std::uint8_t c = nextQuestion(1);
      asked.push_back(c);
      const Outcome o = learner.answer(c, before);
      all.push_back(o);
      if (!growing) {
        remember(place.history, o);
        continue;
      }
      const std::uint8_t added = courseAnswered(1, o, "2026-12-20");
      EXPECT_EQ(added != 0, gateByHand(all, before)) << "question " << q << " with " << before;
      if (added) {
        EXPECT_EQ(added, static_cast<std::uint8_t>(courseOrder(1)[before.size()]));
        addedAt.push_back(q);
      }
    }
    return asked;
  }
  std::vector<int> addedAt;
};

TEST_F(CourseLearner, GivenALearnerWeShouldAddEachCharacterExactlyWhenTheGateHolds) {
  beginCourse(1, "2026-12-19");
  SimulatedLearner learner;
  ask(learner, 3000, true);
  EXPECT_GE(addedAt.size(), 8u);  // the course moves on
  EXPECT_EQ(learntText(courseOf(1)), courseOrder(1).substr(0, 2 + addedAt.size()));
  EXPECT_EQ(courseOf(1).learnt[0].addedOn, "2026-12-19");
  EXPECT_EQ(courseOf(1).learnt.back().addedOn, "2026-12-20");
}

// A set of six with the newest already known, so that only the weights differ.
void learntSix() {
  for (char c : std::string("KMURES")) courseOf(1).learnt.push_back({static_cast<std::uint8_t>(c), "2026-12-01"});
  for (int i = 0; i < 30; ++i) remember(courseOf(1).history, {'S', 'S', true, 400});
}

TEST_F(CourseLearner, GivenACharacterMissedTwiceAsOftenWeShouldAskItAtLeastHalfAsOftenAgain) {
  learntSix();
  SimulatedLearner learner;
  learner.usualWrong = 0.1;
  learner.wrongRate['K'] = 0.1;
  learner.wrongRate['M'] = 0.2;
  const std::vector<std::uint8_t> asked = ask(learner, 1000, false);
  const auto k = std::count(asked.begin(), asked.end(), 'K');
  const auto m = std::count(asked.begin(), asked.end(), 'M');
  EXPECT_GE(m, 1.5 * k) << "K " << k << " M " << m;
}

TEST_F(CourseLearner, GivenAConfusedPairWeShouldAskItTogetherMoreOftenThanByChance) {
  learntSix();
  SimulatedLearner learner;
  learner.usualWrong = 0.05;
  learner.wrongRate['U'] = learner.wrongRate['R'] = 0.25;
  learner.confusedWith['U'] = 'R';
  learner.confusedWith['R'] = 'U';
  const std::vector<std::uint8_t> asked = ask(learner, 1000, false);
  int together = 0;
  for (std::size_t i = 1; i < asked.size(); ++i)
    together += (asked[i - 1] == 'U' && asked[i] == 'R') || (asked[i - 1] == 'R' && asked[i] == 'U');
  const double u = static_cast<double>(std::count(asked.begin(), asked.end(), 'U')) / asked.size();
  const double r = static_cast<double>(std::count(asked.begin(), asked.end(), 'R')) / asked.size();
  const double byChance = 2 * u * r * static_cast<double>(asked.size() - 1);
  EXPECT_GE(together, 1.5 * byChance) << together << " together, by chance " << byChance;
}

TEST_F(CourseLearner, GivenANewCharacterAmongManyWeakOnesWeShouldAskItAThirdOfTheTimeUntilItIsKnown) {
  // Twenty older characters each 45 of 50 right: none holds the course, each weighs well above the floor.
  const std::string learnt = courseOrder(1).substr(0, 21);
  for (char c : learnt) courseOf(1).learnt.push_back({static_cast<std::uint8_t>(c), "2026-12-01"});
  AnswerHistory& h = courseOf(1).history;
  for (char c : learnt.substr(0, 20))
    for (const Outcome& o : historyOf({{c, 50, 45, 400}})) remember(h, o);
  auto newestShare = [&] {
    const std::vector<double> w = questionWeights(learnt, h, 0, GateRule{});
    double all = 0;
    for (double x : w) all += x;
    return w.back() / all;
  };
  EXPECT_NEAR(newestShare(), 1.0 / 3, 1e-9);  // a third
  const auto newest = static_cast<std::uint8_t>(learnt.back());
  for (int i = 0; i < 49; ++i) remember(h, {newest, newest, true, 400});
  EXPECT_NEAR(newestShare(), 1.0 / 3, 1e-9);  // still unknown: 49 answers
  remember(h, {newest, newest, true, 400});
  EXPECT_LT(newestShare(), 0.05);  // known: its own weight, at the floor
}

TEST(CourseDisplay, GivenACourseUnderWayWeShouldShowItsSetTheNewestQuotedAndTheCharacterThatHoldsIt) {
  struct Case {
    int language;
    const char* learnt;  // UTF-8, the newest last
    std::vector<AnswerRun> runs;
    const char* shown;   // UTF-8, lines joined by CR
  };
  for (const Case& c : {
           Case{1, "KMURESNAPTLWI.", {{'K', 50, 40}, {'.', 20, 14}},
                "Learnt: KMURESNAPT LWI.\rNewest \".\": 14 of 20 right, 50 answers needed\r"
                "Over the set: 70 answers (100 needed)\r\"K\" holds the course: 40 of 50 right"},
           Case{1, "KM", {{'K', 50, 50}, {'M', 50, 46}}, "Learnt: KM\rNewest \"M\": 46 of 50 right, 47 needed\r"
                                                      "Over the set: 96 % right (90 % needed)"},
           Case{1, "KM", {{'K', 50, 50}, {'M', 50, 50, 1200}},
                "Learnt: KM\rNewest \"M\": 50 of 50 right, median 1200 ms (under 1000 needed)\r"
                "Over the set: 100 % right (90 % needed)"},
           Case{2, "ｲﾝ", {{'K', 1, 1}}, "Learnt: イン\rNewest \"ン\": 0 of 0 right, 50 answers needed\r"
                                       "Over the set: 0 answers (100 needed)"},
       }) {
    CourseLanguage place;
    for (char ch : sj(c.learnt)) place.learnt.push_back({static_cast<std::uint8_t>(ch), "2026-12-01"});
    place.history = historyOf(c.runs);
    EXPECT_EQ(utf8FromCp932(courseFiguresText(place, c.language)), c.shown);
  }
}

TEST(CopyScore, GivenCopiesOfABlockWeShouldCountDroppedAddedAndSwappedCharactersOnceEach) {
  struct Case {
    const char* copied;
    int right, dropped, added, swapped;
  };
  const std::string sent = "CQ DE K1ABC";  // 9 characters and two blanks
  for (const Case& c : {
           Case{"CQ DE K1ABC", 9, 0, 0, 0},
           Case{"cq  de k1abc ", 9, 0, 0, 0},  // case and runs of blanks do not count
           Case{"CQDE K1ABC", 9, 0, 0, 0},     // nor a blank missed
           Case{"CQ DEXK1ABC", 9, 0, 1, 0},    // a character for a blank is added
           Case{"CQ DE K1AC", 8, 1, 0, 0},
           Case{"CQ DE K1A C", 8, 1, 0, 0},    // a blank for a character drops it
           Case{"CQ DE KK1ABC", 9, 0, 1, 0},
           Case{"CQ DE K1ABD", 8, 0, 0, 1},
           Case{"Q DE K1ABC", 8, 1, 0, 0},  // a drop at the start shifts nothing
           Case{"", 0, 9, 0, 0},
       }) {
    SCOPED_TRACE(c.copied);
    const CopyScore s = scoreCopy(sent, c.copied);
    EXPECT_EQ(s.sent, 9);
    EXPECT_EQ(s.right, c.right);
    EXPECT_EQ(s.dropped, c.dropped);
    EXPECT_EQ(s.added, c.added);
    EXPECT_EQ(s.swapped, c.swapped);
  }
  const CopyScore none = scoreCopy("", "");
  EXPECT_EQ(none.sent + none.right + none.dropped + none.added + none.swapped, 0);
  EXPECT_EQ(scoreCopy("", "AB").added, 2);
}

TEST(CopyScore, GivenADoubleByteCharacterCopiedWeShouldScoreAndShowItAsOneCharacter) {
  // Full-width "Ｂ" is 0x82 0x61: its second byte is no small a to be read as "A".
  const std::string fullWidthB = "\x82\x61";
  const CopyScore s = scoreCopy("AB", fullWidthB + "B");
  EXPECT_EQ(s.right, 1);
  EXPECT_EQ(s.swapped, 1);
  EXPECT_EQ(s.added, 0);
  // Two columns wide on the screen: the line sent and the marks keep in step with it.
  EXPECT_EQ(copyResultText(alignCopy("AB", fullWidthB + "B")),
            "Sent:   A B\rCopied: " + fullWidthB + "B\r        ^");
}

TEST(CopyBlocks, GivenALearntSetWeShouldBuildBlocksOfItsCharactersOnly) {
  seedRandom(7);
  for (int language : {1, 2})
    for (std::size_t learnt : {2u, 6u, 12u, 25u, 41u}) {
      const std::string set = courseOrder(language).substr(0, std::min(learnt, courseOrder(language).size()));
      for (int i = 0; i < 50; ++i) {
        const std::string block = buildCopyBlock(set, language, kCopyBlockItems);
        for (char c : block) ASSERT_TRUE(c == ' ' || set.find(c) != std::string::npos) << utf8FromCp932(block);
        ASSERT_EQ(std::count(block.begin(), block.end(), ' '), kCopyBlockItems - 1) << utf8FromCp932(block);
      }
    }
}

TEST(CopyBlocks, GivenEveryCharacterWeShouldMixWordsAbbreviationsQCodesAndCallsigns) {
  seedRandom(8);
  const std::string& all = courseOrder(1);
  const std::vector<std::string> words = spellableEntries(course_data::englishWords, 1, all);
  const std::vector<std::string> abbreviations = spellableEntries(course_data::abbreviations, 1, all);
  const std::vector<std::string> qCodes = spellableEntries(course_data::qCodes, 1, all);
  EXPECT_NE(std::find(words.begin(), words.end(), "THE"), words.end());
  EXPECT_NE(std::find(qCodes.begin(), qCodes.end(), "QTH"), qCodes.end());
  const std::regex callsign("[A-Z0-9]{1,2}[0-9][A-Z]{1,3}");
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(std::regex_match(makeCallsign(all), callsign)) << makeCallsign(all);
  EXPECT_EQ(makeCallsign("KMURESNAPTLWI"), "");  // no digit learnt yet
  // The items of 200 blocks, by kind: each of the five about as often as the others.
  auto in = [](const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  };
  std::map<std::string, int> kinds;
  int items = 0, questions = 0;
  for (int b = 0; b < 200; ++b) {
    std::istringstream block(buildCopyBlock(all, 1, kCopyBlockItems));
    for (std::string item; block >> item; ++items) {
      const bool question = item.size() > 3 && item.back() == '?' && in(qCodes, item.substr(0, item.size() - 1));
      questions += question;
      ++kinds[in(words, item)                          ? "word"
              : in(abbreviations, item)                ? "abbreviation"
              : in(qCodes, item) || question           ? "Q-code"
              : std::regex_match(item, callsign)       ? "callsign"
              : item.size() == kCopyGroupLength        ? "group"
                                                       : "other"];
    }
  }
  EXPECT_EQ(items, 200 * kCopyBlockItems);
  for (const char* kind : {"word", "abbreviation", "Q-code", "callsign", "group"})
    EXPECT_GE(kinds[kind], items / 10) << kind;
  EXPECT_LE(kinds["other"], items / 50);
  EXPECT_GE(questions, kinds["Q-code"] / 4);  // a question as often as not
  // A learner of the first twelve kana copies words they spell, in blocks as often as groups.
  const std::string twelve = courseOrder(2).substr(0, 12);
  const std::vector<std::string> kana = spellableEntries(course_data::kanaWords, 2, twelve);
  EXPECT_NE(std::find(kana.begin(), kana.end(), sj("ｺﾄｼ")), kana.end());
  int kanaWords = 0;
  for (int b = 0; b < 200; ++b) {
    std::istringstream block(buildCopyBlock(twelve, 2, kCopyBlockItems));
    for (std::string item; block >> item;) kanaWords += in(kana, item);
  }
  EXPECT_GE(kanaWords, 200 * kCopyBlockItems / 3);
  EXPECT_LE(kanaWords, 200 * kCopyBlockItems * 2 / 3);
  const std::vector<std::string> voiced = spellableEntries(course_data::kanaWords, 2, courseOrder(2));
  EXPECT_NE(std::find(voiced.begin(), voiced.end(), sj("ﾃｶﾞﾐ")), voiced.end());
}

}  // namespace
}  // namespace kl::test
