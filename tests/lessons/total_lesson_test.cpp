// SPDX-License-Identifier: GPL-3.0-or-later
// 7: TOTAL LESSON on the fake platform: the level box, the levels and parts
// with their status line, the questions between them, and the user's speed
// and spacing kept however the lesson ends.
#include <gtest/gtest.h>

#include <set>

#include "lessons/total_lesson.h"
#include "morse/speed_units.h"
#include "seams/dialogs.h"
#include "tests/lessons/interactive_lesson_fixture.h"

namespace kl::test {
namespace {

constexpr std::int16_t kUserTempo = 200;  // not the lesson's 140
constexpr float kUserSpacing = 2;
const std::string kLevelBox = "inputbox Practice level|Enter starting level(1～7)|1";
const std::string kMoveOn = "msgbox Total LESSON|Move on to next part?|4|1";

class TotalLesson : public InteractiveLessonTest {
 protected:
  void SetUp() override {
    InteractiveLessonTest::SetUp();
    settings.tempo = kUserTempo;
    settings.spacing = kUserSpacing;
    SPEED();
    fake::clearLog();
  }

  struct Part {
    std::string status;  // Text9 while it played
    std::string drill;   // what Text10 showed at its end
  };

  // The parts played, read from the window's record.
  static std::vector<Part> partsPlayed() {
    std::vector<Part> parts;
    for (const std::string& line : fake::log()) {
      if (line.rfind("text Text9= レベル", 0) == 0) parts.push_back({line.substr(11), ""});
      else if (line.rfind("text Text10=", 0) == 0 && !parts.empty()) parts.back().drill = line.substr(12);
    }
    return parts;
  }

  static std::string shownSpeed() { return fake::control("Edit1").text; }
  static std::string speedText(std::int16_t tempo) { return " " + numberText(speedForTempo(tempo)); }

  static void expectUserSpeedBack() {
    EXPECT_EQ(settings.tempo, kUserTempo);
    EXPECT_EQ(settings.spacing, kUserSpacing);
  }
};

std::set<char> charactersOf(const std::string& text) {
  std::set<char> found(text.begin(), text.end());
  found.erase(' ');
  return found;
}

TEST_F(TotalLesson, GivenLevelOneInEnglishWeShouldDrillThirteenPartsOfThreeThenAskAboutTheLevel) {
  fake::answerInputBox("1");
  fake::answerMessageBox(platform::ansNo);
  EXPECT_TRUE(run(TOTALLESSON));

  EXPECT_EQ(fake::logLines(kLevelBox).size(), 1u);
  EXPECT_EQ(texts("Text9").front(), "1 1");
  const std::vector<Part> parts = partsPlayed();
  ASSERT_EQ(parts.size(), 13u);
  const char* kLetters[] = {"ETA", "2IM", "NS8", "OD1", "RCU", "9KP", "5BG", "W4L", "Q0H", "6FY", "7ZV", "3XJ", "?/,"};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(kLetters[i]);
    EXPECT_EQ(parts[i].status, " レベル : 1/ 6    パート :" + numberText(static_cast<double>(i + 1)) + "/ 13");
    EXPECT_EQ(charactersOf(parts[i].drill), std::set<char>(kLetters[i], kLetters[i] + 3));
    EXPECT_EQ(parts[i].drill.substr(0, 4), parts[i].drill.substr(0, 3) + " ");  // groups as long as the part
  }
  EXPECT_EQ(parts.back().status, " レベル : 1/ 6    パート : 13/ 13");
  // AUTO: one question, after the last part; No ends the lesson
  EXPECT_EQ(fake::logLines("msgbox").size(), 1u);
  EXPECT_EQ(fake::logLines(kMoveOn + " -> 6").size(), 1u);
  EXPECT_EQ(lesson.boxAnswer, 6);

  // 100 letters per minute while it ran, the user's speed and spacing after
  const std::vector<std::string> speeds = texts("Edit1");
  ASSERT_EQ(speeds.size(), 2u);
  EXPECT_EQ(speeds[0], speedText(140));
  EXPECT_EQ(leadingNumber(speeds[0]), 100);
  EXPECT_EQ(speeds[1], speedText(kUserTempo));
  expectUserSpeedBack();
  EXPECT_EQ(fake::control("Text1").text, " 1:RECEIVE SENTENCE");
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(TotalLesson, GivenTheLessonRunningWeShouldTellTheUsersOwnTempoForStoring) {
  EXPECT_EQ(userTempo(), kUserTempo);
  std::int16_t duringTempo = 0, duringUserTempo = 0;
  fake::answerInputBox("5");
  fake::answerMessageBox(platform::ansNo, [&] {  // QUIT from the menu would run about here
    duringTempo = settings.tempo;
    duringUserTempo = userTempo();
  });
  EXPECT_TRUE(run(TOTALLESSON));
  EXPECT_EQ(duringTempo, 140);
  EXPECT_EQ(duringUserTempo, kUserTempo);
  EXPECT_EQ(userTempo(), kUserTempo);
}

TEST_F(TotalLesson, GivenLevelSevenInEnglishWeShouldRunLevelSixOnlyWithoutALevelQuestion) {
  fake::answerInputBox("7");
  EXPECT_TRUE(run(TOTALLESSON));  // an unscripted question box would fail here
  const std::vector<Part> parts = partsPlayed();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].status, " レベル : 6/ 6    パート : 1/ 3");
  EXPECT_EQ(parts[2].status, " レベル : 6/ 6    パート : 3/ 3");
  EXPECT_EQ(charactersOf(parts[2].drill), charactersOf("?/,"));  // parts of 18, 18 and the last 3
  EXPECT_TRUE(fake::logLines("msgbox").empty());
  expectUserSpeedBack();
}

TEST_F(TotalLesson, GivenManualModeWeShouldAskAfterEveryPartAndAgainAfterTheLevel) {
  lesson.advanceMode = 2;
  const struct {
    const char* what;
    std::vector<int> answers;
    std::vector<std::string> statuses;
  } cases[] = {
      {"the last part of a level: two questions in a row",
       {platform::ansYes, platform::ansYes, platform::ansYes, platform::ansYes, platform::ansNo},
       {" レベル : 5/ 6    パート : 1/ 3", " レベル : 5/ 6    パート : 2/ 3", " レベル : 5/ 6    パート : 3/ 3",
        " レベル : 6/ 6    パート : 1/ 3"}},
      {"No to a part skips the level's other parts, not the level question",
       {platform::ansNo, platform::ansNo},
       {" レベル : 5/ 6    パート : 1/ 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    lesson.advanceMode = 2;
    fake::answerInputBox("5");
    for (int answer : c.answers) fake::answerMessageBox(answer);
    EXPECT_TRUE(run(TOTALLESSON));
    std::vector<std::string> statuses;
    for (const Part& part : partsPlayed()) statuses.push_back(part.status);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(fake::logLines(kMoveOn).size(), c.answers.size());
    EXPECT_TRUE(fake::logLines("msgbox PAUSE").empty());  // no pause box in this lesson
    expectUserSpeedBack();
  }
}

TEST_F(TotalLesson, GivenEachLevelWeShouldCutTheLearningOrderIntoPartsOfThreeTimesTheLevel) {
  // MANUAL, No after each level's first part, Yes to each level question:
  // one part of every level, with the number of parts of that level.
  const struct {
    const char* what;
    int language;
    std::vector<int> parts;  // by level
  } cases[] = {
      {"ENGLISH, 39 characters", 1, {13, 7, 5, 4, 3, 3}},
      {"JAPANESE, 66 characters", 2, {22, 11, 8, 6, 5, 4, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    lesson.advanceMode = 2;
    settings.language = c.language;
    fake::answerInputBox("1");
    const int lastLevel = static_cast<int>(c.parts.size());
    for (int level = 1; level <= lastLevel; ++level) {
      fake::answerMessageBox(platform::ansNo);                      // the part's question
      if (level < lastLevel) fake::answerMessageBox(platform::ansYes);  // the level's
    }
    EXPECT_TRUE(run(TOTALLESSON));
    std::vector<std::string> statuses, expected;
    for (const Part& part : partsPlayed()) statuses.push_back(part.status);
    for (int level = 1; level <= lastLevel; ++level)
      expected.push_back(" レベル :" + numberText(level) + "/" + numberText(lastLevel) + "    パート : 1/" +
                         numberText(c.parts[static_cast<std::size_t>(level - 1)]));
    EXPECT_EQ(statuses, expected);
    expectUserSpeedBack();
  }
}

TEST_F(TotalLesson, GivenCancelAtTheLevelBoxWeShouldEndWithoutTouchingTheSpeed) {
  fake::answerInputBox("\x1b");
  EXPECT_TRUE(run(TOTALLESSON));
  EXPECT_TRUE(texts("Edit1").empty());
  EXPECT_TRUE(fake::logLines("enable Button1=0").empty());
  expectUserSpeedBack();
  EXPECT_EQ(fake::control("Text1").text, " 1:RECEIVE SENTENCE");
  EXPECT_EQ(lesson.lessonMode, 1);
}

TEST_F(TotalLesson, GivenALevelThatIsNotAWholeNumberFromOneToSevenWeShouldBeepAndAskAgain) {
  for (const char* answer : {"2.5", "abc", "0", "8", "", "-1"}) fake::answerInputBox(answer);
  fake::answerInputBox("\x1b");
  EXPECT_TRUE(run(TOTALLESSON));
  EXPECT_EQ(fake::logLines(kLevelBox).size(), 7u);
  EXPECT_EQ(texts("Text9"), (std::vector<std::string>{"2.5 2.5", "abc 0", "0 0", "8 8", " 0", "-1-1"}));
  EXPECT_EQ(beeps(), 6);
  EXPECT_TRUE(partsPlayed().empty());
  expectUserSpeedBack();
}

TEST_F(TotalLesson, GivenTheLessonLeftByAFailureOrTheWindowClosingWeShouldPutTheUsersSpeedBack) {
  {
    SCOPED_TRACE("a failure while the level question is up");
    fake::answerInputBox("5");
    fake::answerMessageBox(platform::ansYes, [] { fail(errDevice, "the box failed"); });
    EXPECT_THROW(run(TOTALLESSON), RunError);
    expectUserSpeedBack();
    EXPECT_EQ(shownSpeed(), speedText(kUserTempo));
  }
  {
    SCOPED_TRACE("the window closed in the middle of a part");
    SetUp();
    fake::answerInputBox("6");
    fake::closeMainWindowAt(60 * 1000);
    EXPECT_FALSE(run(TOTALLESSON));
    EXPECT_EQ(partsPlayed().size(), 1u);
    expectUserSpeedBack();
  }
}

}  // namespace
}  // namespace kl::test
