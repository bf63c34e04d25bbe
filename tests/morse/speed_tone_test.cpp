// SPDX-License-Identifier: GPL-3.0-or-later
// Speed, tone and spacing: the number texts, the limits, the arrows.
#include <gtest/gtest.h>

#include "morse/spacing.h"
#include "morse/speed_tone.h"
#include "seams/window.h"
#include "shell/layout.h"
#include "tests/morse/morse_fixture.h"

namespace kl::test {
namespace {

using platform::WindowId;

class SpeedTone : public MorseTest {
 protected:
  void SetUp() override {
    MorseTest::SetUp();
    platform::createMainWindow(mainFormLayout(), formMenu());
  }
  static std::string edit1() { return fake::control("Edit1").text; }
  static std::string edit2() { return fake::control("Edit2").text; }
  // Types a speed into Edit1 and clicks the speed caption.
  static void applySpeed(const std::string& typed) {
    platform::setText(platform::Control::Speed, typed);
    BUTTON3_ON(WindowId::MainForm);
  }
};

TEST_F(SpeedTone, givenTheStartUpValuesWeShouldShow100And698AndSetTheAccent) {
  settings.tempo = 0;
  settings.toneNote = 0;
  SPEED();
  TONE();
  EXPECT_EQ(edit1(), "  100");
  EXPECT_EQ(edit2(), "  698");
  EXPECT_EQ(settings.tempo, 140);
  EXPECT_EQ(settings.toneNote, 33);
  EXPECT_EQ(settings.speedLpm, 100);
  EXPECT_EQ(settings.toneHz, 698);
  EXPECT_EQ(callTrace(), "AA");  // while the device is closed too
  for (const SoundCall& accent : calls) {
    EXPECT_EQ(accent.tempo, 140);
    EXPECT_EQ(accent.volume, 255);
    EXPECT_EQ(accent.mode, 1);
    EXPECT_EQ(accent.pitch, 200);
  }
}

TEST_F(SpeedTone, givenATypedSpeedWeShouldSetTheTempoRoundedOrBeepTwiceWhenOutOfRange) {
  struct Case {
    const char* typed;
    int tempo;
    const char* shown;
    int beeps;
  } cases[] = {
      {"100", 140, "  100", 0}, {"60", 84, "  60", 0},     {"22.5", 32, "  23", 0}, {"181.9", 255, "  182", 0},
      {" 50abc", 70, "  50", 0}, {"22", 70, "  50", 2},    {"182", 70, "  50", 2},  {"speed", 70, "  50", 2},
      {"", 70, "  50", 2},      {"-100", 70, "  50", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const int beepsBefore = fake::beepCount();
    applySpeed(c.typed);
    EXPECT_EQ(settings.tempo, c.tempo);
    EXPECT_EQ(edit1(), c.shown);
    EXPECT_EQ(fake::beepCount() - beepsBefore, c.beeps);
  }
}

TEST_F(SpeedTone, givenTheSpeedArrowsWeShouldStepTheTempoWithinItsLimitsWithoutBeeping) {
  settings.tempo = 140;
  std::vector<std::string> shown;
  for (int i = 0; i < 3; ++i) {
    BUTTON5_ON(WindowId::MainForm);
    shown.push_back(edit1());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"  101", "  101", "  102"}));
  EXPECT_EQ(settings.tempo, 143);

  settings.tempo = 254;
  calls.clear();
  BUTTON5_ON(WindowId::MainForm);
  EXPECT_EQ(settings.tempo, 254);
  settings.tempo = 32;
  BUTTON6_ON(WindowId::MainForm);
  EXPECT_EQ(settings.tempo, 32);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(fake::beepCount(), 0);
  settings.tempo = 33;
  BUTTON6_ON(WindowId::MainForm);
  EXPECT_EQ(settings.tempo, 32);
  EXPECT_EQ(edit1(), "  23");
}

TEST_F(SpeedTone, givenTheToneButtonsWeShouldShowTheFrequencyAndKeepTheNoteWithin1To80) {
  const std::pair<int, const char*> shown[] = {{1, "  110"}, {13, "  220"}, {25, "  440"}, {37, "  880"}, {80, "  10548"}};
  for (const auto& [note, text] : shown) {
    settings.toneNote = static_cast<std::int16_t>(note);
    TONE();
    EXPECT_EQ(edit2(), text) << note;
  }
  BUTTON7_ON(WindowId::MainForm);
  EXPECT_EQ(settings.toneNote, 80);
  settings.toneNote = 1;
  BUTTON8_ON(WindowId::MainForm);
  EXPECT_EQ(settings.toneNote, 1);
  BUTTON7_ON(WindowId::MainForm);
  EXPECT_EQ(settings.toneNote, 2);
  EXPECT_EQ(edit2(), "  116");
  BUTTON4_ON(WindowId::MainForm);
  EXPECT_EQ(settings.toneNote, 33);
  EXPECT_EQ(edit2(), "  698");
  EXPECT_EQ(fake::beepCount(), 0);
}

TEST_F(SpeedTone, givenTheSpaceMenuWeShouldSetTheSpacingAndItsLabel) {
  EXPECT_EQ(settings.spacingLabel, "5");
  fake::menu("sp3");
  runQueuedCommand();
  EXPECT_EQ(settings.spacing, 3);
  EXPECT_EQ(settings.spacingLabel, " 3");
  fake::menu("sp10");
  runQueuedCommand();
  EXPECT_EQ(settings.spacing, 10);
  EXPECT_EQ(settings.spacingLabel, "RANDOM");
  SP0_ON(WindowId::MainForm);
  EXPECT_EQ(settings.spacingLabel, " 0");
}

TEST_F(SpeedTone, givenTheArrowClicksWeShouldRunTheBoundHandlers) {
  settings.tempo = 140;
  fake::click("Button5");
  runQueuedCommand();
  EXPECT_EQ(settings.tempo, 141);
  fake::click("Button7");
  runQueuedCommand();
  EXPECT_EQ(settings.toneNote, 34);
}

}  // namespace
}  // namespace kl::test
