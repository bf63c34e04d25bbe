// SPDX-License-Identifier: GPL-3.0-or-later
// 8: COURSE on the fake platform's virtual clock: a student who answers by
// ear, right every time, about 300 ms after each character has sounded.
#include <functional>
#include <memory>
#include <regex>

#include "lessons/course_lesson.h"
#include "lessons/course_order.h"
#include "lessons/course_state.h"
#include "morse/conditions.h"
#include "morse/sound_service.h"
#include "record/course_store.h"
#include "record/recorder.h"
#include "tests/lessons/interactive_lesson_fixture.h"
#include "tests/record/record_fixture.h"

namespace kl::test {
namespace {

class CourseLesson : public InteractiveLessonTest {
 protected:
  void SetUp() override {
    InteractiveLessonTest::SetUp();
    onSoundCall = [this](const SoundCall& call) { listen(call); };
  }

  // What the student does with what they heard: a new character is only
  // listened to, a question is answered, a copy block written down.
  void listen(const SoundCall& call) {
    if (call.kind == SoundCall::Open) heard.clear();
    if (call.kind == SoundCall::Start) heard += settings.currentChar;
    if (call.kind != SoundCall::Close || heard.empty()) return;
    const std::string status = utf8FromCp932(fake::control("Text9").text);
    const std::int64_t at = fake::nowMs() + 300;
    if (status.rfind(" New character", 0) == 0) return;
    if (status.rfind(" Copy block", 0) == 0) {
      ++blocks;
      sentBlocks.push_back(heard);
      // The copy, then a key that goes on from the result.
      fake::keysAt(at, (copyOf ? copyOf(heard) : heard) + "\r" + (blocks >= stopAfterBlocks ? "\r" : "n"));
      return;
    }
    ++questions;
    const std::size_t learnt = courseOf(settings.language).learnt.size();
    if (learnt > questionsAtAdd.size() + 2) questionsAtAdd.push_back(questions - 1);
    if (questions == escAtQuestion) fake::keysAt(at, "\x1b");
    else fake::keysAt(at, learnt >= stopAt || blocks >= stopAfterBlocks ? std::string("\r") : heard);
    heard.clear();
  }

  std::string heard;
  int questions = 0, blocks = 0;
  std::size_t stopAt = 4;
  int stopAfterBlocks = 1000;
  int escAtQuestion = 0;  // Esc for this question's answer (0: none)
  std::vector<int> questionsAtAdd;  // questions asked before each added character
  std::vector<std::string> sentBlocks;
  std::function<std::string(const std::string&)> copyOf;  // what the student copies of a block heard; all of it if empty
};

// The verdicts the display showed, without the course's figures under them.
std::vector<std::string> verdicts(const std::vector<std::string>& display) {
  std::vector<std::string> v;
  for (const std::string& d : display)
    if (d.rfind("→", 0) == 0) v.push_back(d.substr(0, d.find('\r')));
  return v;
}

TEST_F(CourseLesson, GivenAStudentAlwaysRightWeShouldAddTheThirdWithin150QuestionsAndTheFourthWithin240More) {
  EXPECT_TRUE(run(COURSELESSON));
  ASSERT_EQ(questionsAtAdd.size(), 2u);
  EXPECT_LE(questionsAtAdd[0], 150);  // the newest needs 50 answers: about 100 questions
  EXPECT_LE(questionsAtAdd[1] - questionsAtAdd[0], 240);
  EXPECT_EQ(learntText(courseOf(1)), "KMUR");
  // Each new character was heard three times with its display before it was asked.
  const std::vector<std::string> status = texts("Text9"), display = texts("Text10");
  for (const char* c : {"K", "M", "U", "R"}) {
    EXPECT_EQ(std::count(status.begin(), status.end(), std::string(" New character: ") + c), 1) << c;
    EXPECT_EQ(std::count(display.begin(), display.end(), std::string("    ") + c), 3) << c;
  }
  const std::vector<std::string> v = verdicts(display);
  EXPECT_NE(std::find(v.begin(), v.end(), "→K        You're right！K"), v.end());
  EXPECT_TRUE(controlsEnabled());
}

// A record of the student's own, empty at the start.
class OwnRecord {
 public:
  OwnRecord() { recorder.path = folder.pathOf("keylark.db"); }
  ~OwnRecord() { resetRecorder(); }
  int copyBlocks() const { return copyBlockCount(openRecord(folder.pathOf("keylark.db")).get()); }
  std::size_t answers() const { return recentAnswers(openRecord(folder.pathOf("keylark.db")).get(), 1, 100).size(); }
  TempFolder folder;
};

TEST_F(CourseLesson, GivenACopyBlockCopiedWithFaultsWeShouldShowBothLinesWithTheFaultsMarkedUntilAKey) {
  OwnRecord record;
  stopAt = 41;
  stopAfterBlocks = 1;  // Enter again at the result leaves
  // The first character dropped, the eleventh turned into E, an M added at the end.
  copyOf = [](const std::string& block) { return block.substr(1, 9) + "E" + block.substr(11) + "M"; };
  EXPECT_TRUE(run(COURSELESSON));
  ASSERT_EQ(sentBlocks, std::vector<std::string>{"URKRR RKKKK MMMKM MRUMK UURUU KKUUR MKUUU UR"});
  const std::vector<std::string> display = texts("Text10"), status = texts("Text9");
  ASSERT_FALSE(display.empty());
  EXPECT_EQ(display.back(),
            "Sent:   URKRR RKKKK MMMKM MRUMK UURUU KKUUR\r"
            "Copied: _RKRR RKKKE MMMKM MRUMK UURUU KKUUR\r"
            "        -         ^\r"
            "\r"
            "Sent:   MKUUU UR_\r"
            "Copied: MKUUU URM\r"
            "                +");
  // 37 characters: the seven blanks between the items are not counted.
  EXPECT_EQ(status.back(), " Copy: 35 of 37 right, 1 dropped, 1 added, 1 swapped.  [Space]REPEAT  Press [Enter] for quit");
  EXPECT_EQ(record.copyBlocks(), 1);
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(CourseLesson, GivenAnEmptyLineForACopyBlockWeShouldScoreNothingCopiedKeepItAndGoOnAfterTheResult) {
  OwnRecord record;
  stopAt = 41;
  stopAfterBlocks = 2;
  copyOf = [](const std::string&) { return std::string(); };
  EXPECT_TRUE(run(COURSELESSON));
  EXPECT_EQ(sentBlocks.size(), 2u);  // the first result went on to the questions, the second left
  EXPECT_EQ(record.copyBlocks(), 2);
  const std::vector<std::string> status = texts("Text9");
  const std::regex nothing(R"( Copy: nothing copied \(0 of (\d+) right\)\.  \[Space\]REPEAT  Press \[Enter\] for quit)");
  EXPECT_EQ(std::count_if(status.begin(), status.end(), [&](const std::string& s) { return std::regex_match(s, nothing); }), 2);
  // After the first result, the questions' status line with its hints again.
  const auto first = std::find_if(status.begin(), status.end(), [&](const std::string& s) { return std::regex_match(s, nothing); });
  ASSERT_NE(first, status.end());
  EXPECT_EQ(*std::next(first), " [*]REPEAT  Press [Enter] for quit   [Space]REPEAT (kana lock on or off)");
}

TEST_F(CourseLesson, GivenEscAtTheAnswerWaitWeShouldLeaveWithNothingJudgedOrRecorded) {
  OwnRecord record;
  escAtQuestion = 1;
  EXPECT_TRUE(run(COURSELESSON));
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(courseOf(1).history.empty());
  EXPECT_EQ(record.answers(), 0u);
  EXPECT_TRUE(verdicts(texts("Text10")).empty());
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(CourseLesson, GivenAKeyTypedWhileTheQuestionStillSoundsWeShouldTakeItAtTheAnswerWait) {
  // The keys come while the first question's marks sound: the answer is
  // judged (with no reaction time: it came before the end of the last mark)
  // and the Enter typed after it leaves at the next question's answer wait;
  // an Enter alone leaves at the first.
  struct Case {
    bool answerFirst;
    std::size_t answers;
    int questionsAsked;
  };
  for (const Case c : {Case{true, 1, 2}, Case{false, 0, 1}}) {
    SCOPED_TRACE(c.answerFirst ? "the answer, then Enter" : "Enter");
    SetUp();
    OwnRecord record;
    int asked = 0;
    onSoundCall = [&](const SoundCall& call) {
      if (call.kind != SoundCall::Start) return;
      const std::string status = utf8FromCp932(fake::control("Text9").text);
      if (status.rfind(" New character", 0) == 0 || ++asked > 1) return;  // keys for the first question only
      fake::keysAt(fake::nowMs() + 1, c.answerFirst ? settings.currentChar + "\r" : std::string("\r"));
    };
    EXPECT_TRUE(run(COURSELESSON));
    EXPECT_EQ(asked, c.questionsAsked);
    EXPECT_EQ(record.answers(), c.answers);
    EXPECT_EQ(verdicts(texts("Text10")).size(), c.answers);
    for (const Outcome& a : recentAnswers(openRecord(record.folder.pathOf("keylark.db")).get(), 1, 100)) {
      EXPECT_TRUE(a.right);
      EXPECT_FALSE(a.reactionMs.has_value());
    }
    EXPECT_TRUE(controlsEnabled());
  }
}

TEST_F(CourseLesson, GivenTheCourseUnderWayWeShouldShowTheLearntSetAndTheGateUnderEveryVerdict) {
  stopAt = 3;
  EXPECT_TRUE(run(COURSELESSON));
  const std::vector<std::string> display = texts("Text10");
  const auto first = std::find_if(display.begin(), display.end(), [](const std::string& d) { return d.rfind("→", 0) == 0; });
  ASSERT_NE(first, display.end());
  EXPECT_EQ(*first,
            "→K        You're right！K\r\r"
            "Learnt: KM\r"
            "Newest \"M\": 0 of 0 right, 50 answers needed\r"
            "Over the set: 1 answers (100 needed)");
  // The wait for an answer shows the figures too, under a blank line.
  EXPECT_EQ(*std::prev(first), "  \r\rLearnt: KM\rNewest \"M\": 0 of 0 right, 50 answers needed\rOver the set: 0 answers (100 needed)");
}

TEST_F(CourseLesson, GivenConditionsWeShouldSoundEveryCharacterUnderThemAndLeaveThePlainCodeAfter) {
  conditions.effectiveLpm = 10;
  conditions.noise = true;
  stopAt = 3;
  int started = 0, underConditions = 0;
  onSoundCall = [&](const SoundCall& call) {
    if (call.kind == SoundCall::Start) {
      ++started;
      if (playConditions() == conditions) ++underConditions;
    }
    listen(call);
  };
  EXPECT_TRUE(run(COURSELESSON));
  EXPECT_GT(started, 0);
  EXPECT_EQ(underConditions, started);
  EXPECT_EQ(playConditions(), Conditions{});
}

// A record another program holds when the course starts: its place with K M U.
class HeldRecord {
 public:
  HeldRecord() {
    recorder.path = folder.pathOf("keylark.db");
    {
      RecordDb db = openRecord(recorder.path);
      for (int i = 0; i < 3; ++i) addCourseCharacter(db.get(), 1, {i, static_cast<std::uint8_t>("KMU"[i]), "2026-12-01"});
    }
    lock = std::make_unique<OtherProgramsLock>(recorder.path);
  }
  ~HeldRecord() { resetRecorder(); }
  std::size_t storedCharacters() const {
    RecordDb db = openRecord(folder.pathOf("keylark.db"));
    return readCourse(db.get(), 1).learnt.size();
  }
  TempFolder folder;
  std::unique_ptr<OtherProgramsLock> lock;
};

const char* const kHeldStatus =
    " The practice record is held by another program: the course waits for it.  Press [Enter] for quit";

TEST_F(CourseLesson, GivenARecordHeldByAnotherProgramWeShouldWaitForItAndGoOnFromThePlaceItHolds) {
  HeldRecord held;
  fake::at(4000, [&held] { held.lock.reset(); });
  fake::keysAt(2000, "K");  // no answer while it waits
  stopAt = 3;                // Enter at the first question
  EXPECT_TRUE(run(COURSELESSON));
  const std::vector<std::string> status = texts("Text9");
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.front(), kHeldStatus);
  EXPECT_EQ(std::count(status.begin(), status.end(), " New character: U"), 1);
  EXPECT_EQ(learntText(courseOf(1)), "KMU");
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(fake::logLines("msgbox").empty());
  EXPECT_EQ(held.storedCharacters(), 3u);
}

TEST_F(CourseLesson, GivenARecordHeldByAnotherProgramWeShouldLeaveOnEnterWithNothingBegun) {
  HeldRecord held;
  fake::keysAt(2500, "\r");
  EXPECT_TRUE(run(COURSELESSON));
  EXPECT_EQ(texts("Text9"), std::vector<std::string>(3, kHeldStatus));
  EXPECT_TRUE(courseOf(1).learnt.empty());
  EXPECT_EQ(questions, 0);
  held.lock.reset();
  EXPECT_EQ(held.storedCharacters(), 3u);
  EXPECT_TRUE(controlsEnabled());
}

}  // namespace
}  // namespace kl::test
