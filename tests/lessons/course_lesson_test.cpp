// SPDX-License-Identifier: GPL-3.0-or-later
// 8: COURSE on the fake platform's virtual clock: a student who answers by
// ear, right every time, about 300 ms after each character has sounded.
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
      fake::keysAt(at, heard + "\r");
      return;
    }
    ++questions;
    const std::size_t learnt = courseOf(settings.language).learnt.size();
    if (learnt > questionsAtAdd.size() + 2) questionsAtAdd.push_back(questions - 1);
    fake::keysAt(at, learnt >= stopAt || blocks >= stopAfterBlocks ? std::string("\r") : heard);
    heard.clear();
  }

  std::string heard;
  int questions = 0, blocks = 0;
  std::size_t stopAt = 4;
  int stopAfterBlocks = 1000;
  std::vector<int> questionsAtAdd;  // questions asked before each added character
};

TEST_F(CourseLesson, GivenAStudentAlwaysRightWeShouldAddTheThirdWithin120QuestionsAndTheFourthWithin240More) {
  EXPECT_TRUE(run(COURSELESSON));
  ASSERT_EQ(questionsAtAdd.size(), 2u);
  EXPECT_LE(questionsAtAdd[0], 120);
  EXPECT_LE(questionsAtAdd[1] - questionsAtAdd[0], 240);
  EXPECT_EQ(learntText(courseOf(1)), "KMUR");
  // Each new character was heard three times with its display before it was asked.
  const std::vector<std::string> status = texts("Text9"), display = texts("Text10");
  for (const char* c : {"K", "M", "U", "R"}) {
    EXPECT_EQ(std::count(status.begin(), status.end(), std::string(" New character: ") + c), 1) << c;
    EXPECT_EQ(std::count(display.begin(), display.end(), std::string("    ") + c), 3) << c;
  }
  EXPECT_NE(std::find(display.begin(), display.end(), "→K        You're right！K"), display.end());
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(CourseLesson, GivenMinutesOfQuestionsWeShouldSendACopyBlockAndShowItsScore) {
  stopAt = 41;
  stopAfterBlocks = 1;
  EXPECT_TRUE(run(COURSELESSON));
  EXPECT_GE(blocks, 1);
  bool scored = false;
  const std::vector<std::string> status = texts("Text9");
  const std::regex allRight(R"( Copy: (\d+) of \1 right, 0 dropped, 0 added, 0 swapped\.  \[\*\]REPEAT  Press \[Enter\] for quit)");
  for (const std::string& s : status) scored = scored || std::regex_match(s, allRight);
  EXPECT_TRUE(scored);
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
