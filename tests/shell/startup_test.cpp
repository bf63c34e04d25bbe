// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up on the fake platform: the settings file's values, the window as
// the first idle pass leaves it, and the order of the steps.
#include <algorithm>
#include <optional>

#include "lessons/lesson_state.h"
#include "morse/settings.h"
#include "tests/shell/program_fixture.h"

namespace kl {
namespace {

class StartUp : public ProgramTest {};

TEST_F(StartUp, GivenNoSettingsFileWeShouldStartWithEveryDefaultShown) {
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(text("Edit1"), "  100");
  EXPECT_EQ(text("Edit2"), "  698");
  EXPECT_EQ(text("Text1"), " 1:RECEIVE SENTENCE");
  EXPECT_TRUE(checked("Radio3"));   // AUTO
  EXPECT_FALSE(checked("Radio4"));
  EXPECT_TRUE(checked("Radio1"));   // ENGLISH
  EXPECT_FALSE(checked("Radio2"));
  EXPECT_TRUE(checked("Check1"));
  EXPECT_FALSE(checked("Check2"));
  EXPECT_FALSE(checked("Check3"));
  EXPECT_EQ(text("Text5"), " 10");
  EXPECT_EQ(text("Text6"), " 0");
  EXPECT_EQ(text("Text7"), " 0");
  EXPECT_EQ(text("Text8"), "5");
  EXPECT_EQ(fake::focused(), "Button1");
  EXPECT_EQ(lesson.lessonMode, 1);
  EXPECT_EQ(lesson.advanceMode, 1);
  EXPECT_EQ(settings.language, 1);
  EXPECT_EQ(lesson.savedFontSize, 14);
  EXPECT_EQ(lesson.quitPrompt, "  Press [Enter] for quit");
  EXPECT_FALSE(fake::fileBytes("para.ini"));  // closing the window writes nothing
}

TEST_F(StartUp, GivenTheStepsWeShouldShowTheWindowBeforeSpeedAndToneAndSelectModeOneAfter) {
  fake::closeMainWindowAt(1000);
  runProgram();
  const auto& log = fake::log();
  auto at = [&log](const std::string& line) {
    return std::find(log.begin(), log.end(), line) - log.begin();
  };
  EXPECT_LT(at("create MainForm"), at("maximize MainForm"));
  EXPECT_LT(at("maximize MainForm"), at("text Edit1=  100"));
  EXPECT_LT(at("text Edit1=  100"), at("text Edit2=  698"));
  EXPECT_LT(at("text Edit2=  698"), at("text Text1= 1:RECEIVE SENTENCE"));
  EXPECT_LT(at("text Text1= 1:RECEIVE SENTENCE"), at("activate MainForm"));
  EXPECT_LT(at("activate MainForm"), at("check Check1=1"));
  EXPECT_LT(at("check Check1=1"), at("focus Button1"));
}

TEST_F(StartUp, GivenSettingsFilesWeShouldTakeTheirValuesOrTheDefaults) {
  const struct {
    const char* what;
    std::optional<std::string> bytes;
    int tempo, toneNote;
    const char* speed;
    const char* tone;
  } cases[] = {
      {"no file", std::nullopt, 140, 33, "  100", "  698"},
      {"tempo 200, tone 45", " 200 \r\n 45 \r\n", 200, 45, "  143", "  1396"},
      {"a first line of 0", " 0 \r\n 33 \r\n", 140, 33, "  100", "  698"},
      {"abc, then 40", "abc\r\n 40 \r\n", 140, 40, "  100", "  1046"},
      {"150,40 on one line", "150,40\r\n", 150, 40, "  107", "  1046"},
      {"only 150: the tone takes its default", " 150 \r\n", 150, 33, "  107", "  698"},
      {"a tempo above 32767 takes its default", " 40000 \r\n 45 \r\n", 140, 45, "  100", "  1396"},
      {"32767.5 rounds out of range", " 32767.5 \r\n-32768.5 \r\n", 140, 33, "  100", "  698"},
      {"25 digits, far beyond any integer", " 7777777777777777777777733 \r\n-99999999999999999999 \r\n", 140, 33, "  100", "  698"},
      {"a tone note of 200 takes its default", " 150 \r\n 200 \r\n", 150, 33, "  107", "  698"},
      {"halves away from zero", " 140.5 \r\n 32.5 \r\n", 141, 33, "  101", "  698"},
      {"leading blanks and tabs, LF only", "  \t 160\n\t 37\n", 160, 37, "  114", "  880"},
      {"an empty file", "", 140, 33, "  100", "  698"},
      {"text after the second value is ignored", " 150 \r\n 40 \r\n 99 \r\njunk", 150, 40, "  107", "  1046"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetForTests();
    if (c.bytes) fake::putFile("para.ini", *c.bytes);
    fake::closeMainWindowAt(1000);
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(settings.tempo, c.tempo);
    EXPECT_EQ(settings.toneNote, c.toneNote);
    EXPECT_EQ(text("Edit1"), c.speed);
    EXPECT_EQ(text("Edit2"), c.tone);
    EXPECT_EQ(fake::beepCount(), 0);  // no report, no message
  }
}

TEST_F(StartUp, GivenAnUnreadableSettingsFileWeShouldStartWithTheDefaultsSilently) {
  fake::putUnreadableFile("para.ini");
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(settings.tempo, 140);
  EXPECT_EQ(settings.toneNote, 33);
  EXPECT_TRUE(fake::logLines("msgbox").empty());
}

TEST_F(StartUp, GivenACommandOnceTheWindowIsShownWeShouldRunItBeforeTheMainLoop) {
  // A tone step given as soon as the window is up runs between start-up's
  // steps, after the tone was shown.
  fake::onLog("text Edit2=  698", [] { fake::click("Button7"); });
  fake::closeMainWindowAt(1000);
  runProgram();
  EXPECT_EQ(settings.toneNote, 34);
  EXPECT_EQ(text("Edit2"), "  739");
}

}  // namespace
}  // namespace kl
