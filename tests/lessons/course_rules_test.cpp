// SPDX-License-Identifier: GPL-3.0-or-later
// The course's core without a window: its orders, the gate at its edges, the
// weights as a simulated learner meets them, the copy scorer and the blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>

#include "lessons/copy_blocks.h"
#include "lessons/copy_score.h"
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

std::uint8_t byte(const char* utf8) { return static_cast<std::uint8_t>(sj(utf8)[0]); }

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

// A history of `learnt`: `others` answers of the first character, then the
// newest's, `right` of which are right among the last ones of each.
AnswerHistory history(int otherAnswers, int otherRight, int newestAnswers, int newestRight, int newestReactionMs) {
  AnswerHistory h;
  for (int i = 0; i < otherAnswers; ++i) remember(h, {'K', static_cast<std::uint8_t>(i < otherRight ? 'K' : 'T'), i < otherRight, 400});
  for (int i = 0; i < newestAnswers; ++i)
    remember(h, {'M', static_cast<std::uint8_t>(i < newestRight ? 'M' : 'T'), i < newestRight, newestReactionMs});
  return h;
}

TEST(CourseGate, GivenAnswersAtTheEdgesWeShouldOpenTheGateOnlyWhenEveryFigureIsMet) {
  struct Case {
    const char* what;
    int others, othersRight, newest, newestRight, reactionMs;
    bool holds;
  };
  const GateRule rule;  // 90 %, 1000 ms
  for (const Case& c : {
           Case{"90 of 100 right, the newest 20 of 20", 80, 70, 20, 20, 600, true},
           Case{"89 of 100 right", 80, 69, 20, 20, 600, false},
           Case{"the newest answered 19 times", 81, 71, 19, 19, 600, false},
           Case{"the newest 18 of 20 right (90 %)", 80, 72, 20, 18, 600, true},
           Case{"the newest 17 of 20 right", 80, 73, 20, 17, 600, false},
           Case{"the newest's median 999 ms", 80, 70, 20, 20, 999, true},
           Case{"the newest's median 1000 ms", 80, 70, 20, 20, 1000, false},
           Case{"99 answers in all", 79, 79, 20, 20, 600, false},
       }) {
    SCOPED_TRACE(c.what);
    const GateFigures f = gateFigures("KM", history(c.others, c.othersRight, c.newest, c.newestRight, c.reactionMs));
    EXPECT_EQ(gateHolds(f, rule), c.holds);
  }
  // Both figures are the learner's to set.
  const GateFigures f = gateFigures("KM", history(80, 63, 20, 17, 1200));
  EXPECT_FALSE(gateHolds(f, rule));
  EXPECT_TRUE(gateHolds(f, GateRule{80, 1500}));
}

TEST(CourseGate, GivenAnswersOfCharactersOutsideTheSetWeShouldCountOnlyTheLearntOnes) {
  AnswerHistory h = history(80, 80, 20, 20, 500);
  for (int i = 0; i < 50; ++i) remember(h, {'Q', 'X', false, 500});  // a cram of other characters
  EXPECT_TRUE(gateHolds(gateFigures("KM", h), GateRule{}));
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
// check it by hand.
bool gateByHand(const std::vector<Outcome>& all, const std::string& learnt) {
  int answers = 0, right = 0, newest = 0, newestRight = 0;
  std::vector<int> reactions;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (learnt.find(static_cast<char>(it->expected)) == std::string::npos) continue;
    if (answers < 100) ++answers, right += it->right;
    if (it->expected == static_cast<std::uint8_t>(learnt.back()) && newest < 20) {
      ++newest, newestRight += it->right;
      if (it->right) reactions.push_back(*it->reactionMs);
    }
  }
  std::sort(reactions.begin(), reactions.end());
  const std::optional<int> median = medianOf(reactions);
  return answers == 100 && right >= 90 && newest == 20 && newestRight >= 18 && median && *median < 1000;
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

TEST_F(CourseLearner, GivenANewCharacterWeShouldAskItMoreOftenThanTheOthersUntilItIsKnown) {
  for (char c : std::string("KMURE")) courseOf(1).learnt.push_back({static_cast<std::uint8_t>(c), "2026-12-01"});
  for (char c : std::string("KMURE"))
    for (int i = 0; i < 40; ++i) remember(courseOf(1).history, {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c), true, 400});
  courseOf(1).learnt.push_back({'S', "2026-12-02"});
  const std::vector<double> fresh = questionWeights("KMURES", courseOf(1).history, 0, GateRule{});
  EXPECT_GE(fresh[5], 0.5 * (fresh[0] + fresh[1] + fresh[2] + fresh[3] + fresh[4]) - 1e-9);
  for (int i = 0; i < 20; ++i) remember(courseOf(1).history, {'S', 'S', true, 400});
  const std::vector<double> known = questionWeights("KMURES", courseOf(1).history, 0, GateRule{});
  EXPECT_NEAR(known[5], known[0], 1e-9);
  EXPECT_GE(known[0], kFloorWeight);
}

TEST(CopyScore, GivenCopiesOfABlockWeShouldCountDroppedAddedAndSwappedCharactersOnceEach) {
  struct Case {
    const char* copied;
    int right, dropped, added, swapped;
  };
  const std::string sent = "CQ DE K1ABC";  // 11 characters with the blanks
  for (const Case& c : {
           Case{"CQ DE K1ABC", 11, 0, 0, 0},
           Case{"cq  de k1abc ", 11, 0, 0, 0},  // case and blanks do not count
           Case{"CQ DE K1AC", 10, 1, 0, 0},
           Case{"CQ DE KK1ABC", 11, 0, 1, 0},
           Case{"CQ DE K1ABD", 10, 0, 0, 1},
           Case{"Q DE K1ABC", 10, 1, 0, 0},  // a drop at the start shifts nothing
           Case{"", 0, 11, 0, 0},
       }) {
    SCOPED_TRACE(c.copied);
    const CopyScore s = scoreCopy(sent, c.copied);
    EXPECT_EQ(s.sent, 11);
    EXPECT_EQ(s.right, c.right);
    EXPECT_EQ(s.dropped, c.dropped);
    EXPECT_EQ(s.added, c.added);
    EXPECT_EQ(s.swapped, c.swapped);
  }
  const CopyScore none = scoreCopy("", "");
  EXPECT_EQ(none.sent + none.right + none.dropped + none.added + none.swapped, 0);
  EXPECT_EQ(scoreCopy("", "AB").added, 2);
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
  const std::vector<std::string> qCodes = spellableEntries(course_data::qCodes, 1, all);
  EXPECT_NE(std::find(words.begin(), words.end(), "THE"), words.end());
  EXPECT_NE(std::find(qCodes.begin(), qCodes.end(), "QTH"), qCodes.end());
  const std::regex callsign("[A-Z0-9]{1,2}[0-9][A-Z]{1,3}");
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(std::regex_match(makeCallsign(all), callsign)) << makeCallsign(all);
  EXPECT_EQ(makeCallsign("KMURESNAPTLWI"), "");  // no digit learnt yet
  // A learner of the first twelve kana copies words they spell.
  const std::vector<std::string> kana = spellableEntries(course_data::kanaWords, 2, courseOrder(2).substr(0, 12));
  EXPECT_NE(std::find(kana.begin(), kana.end(), sj("ｺﾄｼ")), kana.end());
  const std::vector<std::string> voiced = spellableEntries(course_data::kanaWords, 2, courseOrder(2));
  EXPECT_NE(std::find(voiced.begin(), voiced.end(), sj("ﾃｶﾞﾐ")), voiced.end());
}

}  // namespace
}  // namespace kl::test
