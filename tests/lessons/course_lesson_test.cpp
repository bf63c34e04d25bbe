// 8: COURSE on the fake platform's virtual clock: a student who answers by
// ear, right every time, about 300 ms after each character has sounded.
#include <regex>

#include "lessons/course_lesson.h"
#include "lessons/course_order.h"
#include "lessons/course_state.h"
#include "morse/conditions.h"
#include "morse/sound_service.h"
#include "tests/lessons/interactive_lesson_fixture.h"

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

}  // namespace
}  // namespace kl::test
