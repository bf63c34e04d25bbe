// SPDX-License-Identifier: GPL-3.0-or-later
// The main loop: its passes, the modes, the controls around the interactive
// lessons, the PAUSE menu, and the waits that take one command at a time.
#include <algorithm>
#include <cstdint>

#include "tests/lessons/lessons_fixture.h"

namespace kl::test {
namespace {

using MainLoop = LessonsTest;

const std::vector<std::string> kLockedControls = {
    "Button1", "Button2", "Button3", "Button4", "Button5", "Button6", "Button7", "Button8", "Button9",
    "Radio1",  "Radio2",  "Radio3",  "Radio4",  "Check1",  "Check2",  "Check3",  "Edit1",   "Edit2",
};

std::vector<std::string> enableLines(bool enabled) {
  std::vector<std::string> lines;
  for (const std::string& name : kLockedControls) lines.push_back("enable " + name + "=" + (enabled ? "1" : "0"));
  return lines;
}

std::string caption() { return utf8FromCp932(fake::control("Text1").text); }

// Where `line` first appears in the log (its size when it never does).
std::size_t logIndex(const std::string& line) {
  const auto& log = fake::log();
  return static_cast<std::size_t>(std::find(log.begin(), log.end(), line) - log.begin());
}

TEST_F(MainLoop, GivenTheStartUpSettingsWeShouldShowThemAndGiveStartTheFocus) {
  runMainLoopUntil(100);
  EXPECT_TRUE(fake::control("Radio3").checked);
  EXPECT_FALSE(fake::control("Radio4").checked);
  EXPECT_TRUE(fake::control("Radio1").checked);
  EXPECT_FALSE(fake::control("Radio2").checked);
  EXPECT_TRUE(fake::control("Check1").checked);
  EXPECT_FALSE(fake::control("Check2").checked);
  EXPECT_FALSE(fake::control("Check3").checked);
  EXPECT_EQ(fake::control("Text5").text, " 10");
  EXPECT_EQ(fake::control("Text6").text, " 0");
  EXPECT_EQ(fake::control("Text7").text, " 0");
  EXPECT_EQ(fake::control("Text8").text, "5");
  for (const char* blank : {"Text9", "Text10", "Text2"}) EXPECT_EQ(fake::control(blank).text, " ") << blank;
  EXPECT_EQ(fake::focused(), "Button1");
  EXPECT_EQ(fake::logLines("menu DUMMY2="), std::vector<std::string>{"menu DUMMY2=0"});
  EXPECT_EQ(fake::control("Text10").fontPoints, 14);
}

TEST_F(MainLoop, GivenASpeedTypedIntoTheSpeedBoxAndEnterWeShouldApplyItAsTheSpeedButtonDoes) {
  fake::typeIntoAt(0, "Edit1", "60\r");
  fake::typeIntoAt(100, "Edit1", "999\r");  // out of range: two beeps, the speed kept
  fake::typeIntoAt(200, "Edit1", "30");      // no Enter: nothing applied
  runMainLoopUntil(300);
  EXPECT_EQ(settings.tempo, 84);
  EXPECT_EQ(settings.speedLpm, 60);
  EXPECT_EQ(fake::beepCount(), 2);
  EXPECT_EQ(fake::logLines("text Edit1="), (std::vector<std::string>{"text Edit1=  60", "text Edit1=  60"}));
  EXPECT_EQ(fake::control("Edit1").text, "30");
}

TEST_F(MainLoop, GivenACheckBoxClickWeShouldShowTheRatioAgainOnceTheClickIsHandled) {
  fake::clickAt(0, "Check1");  // letters 10: the click unchecks it, the loop checks it again
  fake::clickAt(10, "Check2");  // numbers 0: the click checks it, the loop unchecks it again
  runMainLoopUntil(100);
  EXPECT_TRUE(fake::control("Check1").checked);
  EXPECT_FALSE(fake::control("Check2").checked);
  EXPECT_EQ(lesson.lettersRatio, 10);
  EXPECT_EQ(lesson.numbersRatio, 0);
}

TEST_F(MainLoop, GivenEachModeFromTheMenuWeShouldShowItsCaptionAndOfferThePauseMenuOnlyInModes3To7WithALesson) {
  struct Case {
    const char* routing;
    int mode;
    const char* caption;
    bool pauseMenu;
    bool lesson;
  };
  for (Case c : {Case{"LTXT", 1, " 1:RECEIVE SENTENCE", false, false}, Case{"LRDM", 2, " 2:RECEIVE RANDOM LETTERS", false, false},
                 Case{"LTR", 3, " 3:LEARN LETTERS", true, false}, Case{"LBK", 4, " 4:LEARN by typing", false, true},
                 Case{"CHK", 5, " 5:ANSWER by typing", false, true}, Case{"KYOUKA", 6, " 6:CRAM LESSON", true, true},
                 Case{"SOUGOU", 7, " 7:TOTAL LESSON", true, true}, Case{"TEST", 9, " 0:SPEED TEST", false, false}}) {
    SCOPED_TRACE(c.routing);
    SetUp();
    std::string captionInLesson;
    bool pauseMenuInLesson = false;
    fake::menuAt(0, c.routing);
    fake::at(50, [&] {
      captionInLesson = caption();
      pauseMenuInLesson = fake::logLines("menu DUMMY2=").back() == "menu DUMMY2=1";
    });
    // What ends each lesson: Enter, ESC in the cram lesson; the total lesson
    // from level 6 ends by itself after its three parts.
    if (c.mode == 4 || c.mode == 5) fake::keysAt(100, "\r");
    if (c.mode == 6) fake::keysAt(100, "\x1b");
    if (c.mode == 7) fake::answerInputBox("6");
    runMainLoopUntil(20 * 60 * 1000);
    EXPECT_EQ(captionInLesson, c.caption);
    EXPECT_EQ(pauseMenuInLesson, c.pauseMenu);
    EXPECT_EQ(lesson.lessonMode, c.lesson ? 1 : c.mode) << "a lesson ends in mode 1";
    if (c.lesson) {
      EXPECT_EQ(caption(), " 1:RECEIVE SENTENCE");
    }
  }
}

TEST_F(MainLoop, GivenLearnByTypingWeShouldDisableTheControlsInOrderAndEnableThemAgainWhenEnterEndsIt) {
  fake::menuAt(0, "LBK");
  fake::keysAt(100, "\r");
  runMainLoopUntil(200);
  std::vector<std::string> disabled = fake::logLines("enable "), enabled;
  ASSERT_EQ(disabled.size(), 2 * kLockedControls.size());
  enabled.assign(disabled.begin() + kLockedControls.size(), disabled.end());
  disabled.resize(kLockedControls.size());
  EXPECT_EQ(disabled, enableLines(false));
  EXPECT_EQ(enabled, enableLines(true));
  EXPECT_LT(logIndex("text Text1= 4:LEARN by typing"), logIndex("enable Button1=0"));
  EXPECT_EQ(caption(), " 1:RECEIVE SENTENCE");
  for (const std::string& name : kLockedControls) EXPECT_TRUE(fake::control(name).enabled) << name;
}

// Runs in the idle wait: where the main loop's stack stands.
std::uintptr_t probeAddress = 0;
void PROBE_ON(platform::WindowId) {
  const char here = 0;
  probeAddress = reinterpret_cast<std::uintptr_t>(&here);
}

TEST_F(MainLoop, GivenAThousandLessonExitsWeShouldBeBackAtTheTopOfOneLoopWithTheStackWhereItWas) {
  fake::commandAt(0, {PROBE_ON, "PROBE_ON"});
  std::uintptr_t before = 0;
  fake::at(1, [&] { before = probeAddress; });
  for (int i = 0; i < 1000; ++i) {
    fake::menuAt(10 + 20 * i, "LBK");
    fake::keysAt(20 + 20 * i, "\r");
  }
  fake::commandAt(30000, {PROBE_ON, "PROBE_ON"});
  runMainLoopUntil(30100);
  ASSERT_NE(before, 0u);
  EXPECT_EQ(probeAddress, before);
  EXPECT_EQ(fake::logLines("text Text1= 1:RECEIVE SENTENCE").size(), 1000u);
}

TEST_F(MainLoop, GivenTheSpeedTestModeAtTheTopWeShouldEnterInSentenceMode) {
  lesson.lessonMode = 9;
  runMainLoopUntil(100);
  EXPECT_EQ(lesson.lessonMode, 1);
  EXPECT_EQ(caption(), " 1:RECEIVE SENTENCE");
}

TEST_F(MainLoop, GivenTwoModesChosenDuringAPlayWeShouldTakeOnlyTheFirstBeforeTheNextPass) {
  sentenceStore.slots[1] = "EE";
  scriptRandom({0.0});
  fake::clickAt(0, "Button1");
  fake::menuAt(100, "LBK");   // 4: LEARN by typing
  fake::menuAt(110, "LRDM");  // 2: RECEIVE RANDOM LETTERS
  fake::keysAt(20000, "\r");
  runMainLoopUntil(21000);
  // The lesson of mode 4 starts after the first command; the second runs
  // inside the lesson, which goes on and ends in mode 1.
  const std::size_t learn = logIndex("text Text1= 4:LEARN by typing");
  const std::size_t locked = logIndex("enable Button1=0");
  const std::size_t random = logIndex("text Text1= 2:RECEIVE RANDOM LETTERS");
  EXPECT_LT(learn, locked);
  EXPECT_LT(locked, random);
  EXPECT_LT(random, fake::log().size());
  EXPECT_EQ(lesson.lessonMode, 1);
}

TEST_F(MainLoop, GivenThreeQueuedCommandsTheIdleWaitShouldReturnAfterExactlyOne) {
  fake::click("Check1");
  fake::click("Check2");
  fake::click("Check3");
  waitOneHandler();
  int left = 0;
  while (platform::takeCommand()) ++left;
  EXPECT_EQ(left, 2);
}

TEST_F(MainLoop, GivenThePauseMenuOpenedDuringTheLearnLettersPauseWeShouldSoundNothingUntilItCloses) {
  fake::menuAt(0, "LTR");
  fake::clickAt(10, "Button1");
  std::int64_t openedMs = 0;
  // Open the menu 0.3 s into the pause after the third letter, for 5 s.
  onSoundCall = [&](const SoundCall& call) {
    // Open the menu 0.3 s into the pause after the third letter, for 5 s.
    if (call.kind == SoundCall::Stop && soundOpen() && sounded.size() == 3 && openedMs == 0) {
      openedMs = fake::nowMs() + 300;
      fake::menuHoldAt(openedMs, true);
      fake::menuHoldAt(openedMs + 5000, false);
    }
  };
  runMainLoopUntil(600000);
  ASSERT_EQ(sounded.size(), 26u);
  EXPECT_GE(sounded[3].startMs, openedMs + 5000) << "no character starts while the menu is open";
  EXPECT_LT(sounded[3].startMs, openedMs + 5100);
}

}  // namespace
}  // namespace kl::test

namespace kl::test {
namespace {

std::vector<int> reported;

TEST_F(MainLoop, GivenAFailureOfTheLoopsOwnWaitWeShouldReportItAndStartAgainAtTheTop) {
  reported.clear();
  setErrorHandler([](const RunError& failure) { reported.push_back(failure.number); });
  sentenceStore.slots[1] = "E";
  scriptRandom({0.0});
  fake::menuAt(0, "LBK");
  fake::at(50, [] { fail(errDevice, "a failure inside the lesson's key wait"); });
  fake::clickAt(100, "Button1");
  runMainLoopUntil(10000);
  EXPECT_EQ(reported, std::vector<int>{errDevice});
  // The loop started again at its top and entered the lesson of mode 4 anew
  // (the command, the first pass, the pass after the failure); the controls
  // stayed locked, so the click on START was refused.
  EXPECT_EQ(fake::logLines("text Text1= 4:LEARN by typing").size(), 3u);
  EXPECT_TRUE(sounded.empty());
}

}  // namespace
}  // namespace kl::test
