// SPDX-License-Identifier: GPL-3.0-or-later
// The ICR drill: its pace rules, and the drill on the fake platform's virtual
// clock with a student who answers by ear a set time after each character's
// last mark has ended at the speaker.
#include <optional>
#include <string>
#include <vector>

#include "lessons/course_state.h"
#include "lessons/icr_drill.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/speed_units.h"
#include "record/answers.h"
#include "record/icr_store.h"
#include "record/recorder.h"
#include "tests/lessons/interactive_lesson_fixture.h"
#include "tests/record/record_fixture.h"

namespace kl::test {
namespace {

TEST(IcrPaceRules, GivenAnswersWeShouldStepAsTheRulesSay) {
  const IcrRules rules{1000, 3, 5};
  struct Case {
    const char* what;
    int startLpm;
    std::vector<std::pair<bool, std::optional<int>>> answers;  // right, reaction [ms]
    int lpm;
  } cases[] = {
      {"two in time: no step yet", 100, {{true, 800}, {true, 800}}, 100},
      {"three in time: one step up", 100, {{true, 800}, {true, 800}, {true, 999}}, 105},
      {"exactly at the deadline is in time", 100, {{true, 1000}, {true, 1000}, {true, 1000}}, 105},
      {"late: a step down", 100, {{true, 1001}}, 95},
      {"unknown reaction: late", 100, {{true, std::nullopt}}, 95},
      {"wrong, however quick: a step down", 100, {{false, 200}}, 95},
      {"a late one starts the count again", 100, {{true, 800}, {true, 800}, {true, 1200}, {true, 800}, {true, 800}}, 95},
      {"never above the fastest", 180, {{true, 500}, {true, 500}, {true, 500}}, fastestLpm},
      {"never below the slowest", 25, {{false, 500}}, speedForTempo(slowestTempo)},
  };
  for (const Case& c : cases) {
    IcrPace pace{c.startLpm, 0};
    for (const auto& [right, reaction] : c.answers) paceAfter(pace, icrVerdict(right, reaction, rules), rules);
    EXPECT_EQ(pace.lettersPerMinute, c.lpm) << c.what;
  }
}

TEST(IcrPaceRules, GivenReactionsWeShouldShowTheirMedian) {
  EXPECT_EQ(medianReactionMs({}), std::nullopt);
  EXPECT_EQ(medianReactionMs({700}), 700);
  EXPECT_EQ(medianReactionMs({900, 500, 700}), 700);
  EXPECT_EQ(medianReactionMs({900, 500, 700, 600}), 650);
}

class IcrDrill : public InteractiveLessonTest {
 protected:
  void SetUp() override {
    InteractiveLessonTest::SetUp();
    recorder.path = folder.pathOf("keylark.db");
    icrRules = IcrRules{};
    onSoundCall = [this](const SoundCall& call) { listen(call); };
  }
  void TearDown() override {
    resetRecorder();
    resetIcrStore();
    InteractiveLessonTest::TearDown();
  }

  // The student answers `reactionMs` after the last mark of what was heard
  // ended at the speaker; a new character is only listened to.
  void listen(const SoundCall& call) {
    if (call.kind == SoundCall::Open) heard.clear();
    if (call.kind == SoundCall::Start) heard += settings.currentChar;
    if (call.kind != SoundCall::Close || heard.empty()) return;
    if (utf8FromCp932(fake::control("Text9").text).rfind(" New character", 0) == 0) return;
    const std::int64_t markEndMs = *lastMarkHeardAtUs() / 1000;
    ++questions;
    answeredAtMs.push_back(markEndMs + reactionAt(questions));
    fake::keysAt(answeredAtMs.back(), questions > answers ? std::string("\r") : heard);
  }

  static void answerTheForm() {
    fake::answerForm([](const platform::FormRequest&) { return std::vector<int>{1000, 3, 5}; });
  }

  std::vector<IcrAnswer> kept() const {
    RecordDb db = openRecord(recorder.path);
    return icrAnswers(db.get());
  }

  TempFolder folder;
  std::string heard;
  int questions = 0, answers = 6;
  std::vector<std::int64_t> answeredAtMs;  // when each question was answered [fake ms]
  std::function<int(int)> reactionAt = [](int) { return 800; };
};

TEST_F(IcrDrill, GivenAnswersAt800MsWithA1000MsDeadlineWeShouldStepUpEveryThirdAndKeepEachWithItsReaction) {
  answerTheForm();
  settings.tempo = tempoForSpeed(100);
  EXPECT_TRUE(run(ICRDRILL));
  const std::vector<IcrAnswer> icr = kept();
  ASSERT_EQ(icr.size(), 6u);
  std::vector<int> speeds;
  for (const IcrAnswer& a : icr) {
    speeds.push_back(a.lettersPerMinute);
    EXPECT_TRUE(a.right && a.inTime);
    ASSERT_TRUE(a.reactionMs);
    // From the end of the last mark at the speaker, as mode 5 measures it:
    // at most the output's latency late when the audio clock cannot tell.
    EXPECT_GE(*a.reactionMs, 800);
    EXPECT_LE(*a.reactionMs, 806);
    EXPECT_EQ(a.deadlineMs, 1000);
  }
  EXPECT_EQ(speeds, (std::vector<int>{100, 100, 100, 105, 105, 105}));
  // The course reads them as it reads every judged answer.
  RecordDb db = openRecord(recorder.path);
  EXPECT_EQ(answerCount(db.get()), 6);
  std::vector<int> tempos;
  forEachAnswer(db.get(), [&tempos](const Answer& a) { tempos.push_back(a.tempo); });
  EXPECT_EQ(tempos.back(), tempoForSpeed(105)) << "kept with the tempo it sounded at";
  EXPECT_EQ(settings.tempo, tempoForSpeed(100)) << "the speed box is left as it was";
}

TEST_F(IcrDrill, GivenAnswersAt1200MsWeShouldSayTheyAreLateStepDownEachTimeAndStillJudgeThem) {
  answerTheForm();
  settings.tempo = tempoForSpeed(100);
  answers = 3;
  reactionAt = [](int) { return 1200; };
  EXPECT_TRUE(run(ICRDRILL));
  const std::vector<IcrAnswer> icr = kept();
  ASSERT_EQ(icr.size(), 3u);
  std::vector<int> speeds;
  for (const IcrAnswer& a : icr) {
    speeds.push_back(a.lettersPerMinute);
    EXPECT_TRUE(a.right);
    EXPECT_FALSE(a.inTime);
  }
  EXPECT_EQ(speeds, (std::vector<int>{100, 95, 90}));
  const std::vector<std::string> status = texts("Text9");
  EXPECT_EQ(std::count(status.begin(), status.end(), " Too late: answer all the same.  Press [Enter] for quit"), 4)
      << "three answers, and the fourth question, left by Enter as late";
}

TEST_F(IcrDrill, GivenTheWindowClosedMidDrillWeShouldEndTheProgramKeepingEveryAnswerGiven) {
  answerTheForm();
  answers = 1000;
  constexpr std::int64_t closeMs = 9000;
  fake::closeMainWindowAt(closeMs);
  EXPECT_FALSE(run(ICRDRILL));
  const auto given = std::count_if(answeredAtMs.begin(), answeredAtMs.end(), [](std::int64_t at) { return at < closeMs; });
  ASSERT_GE(given, 3);
  EXPECT_EQ(static_cast<long>(kept().size()), given);
  RecordDb db = openRecord(recorder.path);
  EXPECT_EQ(answerCount(db.get()), given);
}

TEST_F(IcrDrill, GivenCancelOnTheFormWeShouldLeaveWithNothingSoundedOrKept) {
  fake::answerForm([](const platform::FormRequest&) { return std::nullopt; });
  EXPECT_TRUE(run(ICRDRILL));
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(fake::formRequests().back().title, "ICR");
}

}  // namespace
}  // namespace kl::test
