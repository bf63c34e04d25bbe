// SPDX-License-Identifier: GPL-3.0-or-later
// The opening and closing signals, and the device calls around a play.
#include <gtest/gtest.h>

#include <algorithm>

#include "morse/cwcode.h"
#include "morse/signals.h"
#include "morse/synth.h"
#include "runtime/text.h"
#include "tests/morse/morse_fixture.h"

namespace kl::test {
namespace {

std::vector<VoiceNote> notesOfText(const std::vector<std::string>& characters, int language) {
  std::vector<VoiceNote> notes;
  for (const std::string& c : characters)
    for (const VoiceNote& n : notesOf(c, language, 33)) notes.push_back(n);
  return notes;
}

class Signals : public MorseTest {
 protected:
  void SetUp() override {
    MorseTest::SetUp();
    OpenSound();
    SetVoiceAccent(1, settings.tempo, 255, 1, 200);
    calls.clear();
  }
};

TEST_F(Signals, givenEnglishWeShouldOpenWithHrHrAndBtAndCloseWithAr) {
  settings.language = 1;
  CWSTART(1);
  EXPECT_EQ(queuedNotes(), notesOfText({"@", " ", "=", " "}, 1));
  EXPECT_EQ(unitsOf(queuedNotes()), 72);
  calls.clear();
  CWEND(2);
  EXPECT_EQ(queuedNotes(), notesOf(sj("ﾝ"), 1, 33));
  EXPECT_EQ(unitsOf(queuedNotes()), 16);
}

TEST_F(Signals, givenJapaneseWeShouldOpenWithHrHrAndTheWabunSignalAndCloseWithItsEnd) {
  settings.language = 2;
  CWSTART(2);
  EXPECT_EQ(queuedNotes(), notesOfText({"@", " ", "#", " "}, 2));
  EXPECT_EQ(unitsOf(queuedNotes()), 78);
  calls.clear();
  CWEND(1);
  EXPECT_EQ(queuedNotes(), notesOf("$", 2, 33));
  EXPECT_EQ(unitsOf(queuedNotes()), 14);
}

TEST_F(Signals, givenEachCharacterOfASignalWeShouldQueueStartDrainAndStopWithoutOpeningOrClosing) {
  CWSTART(1);
  // Four characters, each: notes, start, count until 0, stop.
  const std::string hrhr = std::string(36, 'N') + "SCP";
  const std::string space = "NNSCP";
  const std::string bt = std::string(11, 'N') + "SCP";
  EXPECT_EQ(callTrace(), hrhr + space + bt + space);
  EXPECT_EQ(settings.currentChar, " ");
}

TEST_F(Signals, givenAModeOtherThanTheReceivingOnesWeShouldSoundNoSignals) {
  for (std::int16_t mode : {3, 4, 5, 6, 7, 9}) {
    for (std::int16_t language : {1, 2}) {
      settings.language = language;
      CWSTART(mode);
      CWEND(mode);
    }
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(fake::nowUs(), 0);
}

TEST_F(Signals, givenAClosedDeviceWeShouldReturnFromTheClosingSignalAtOnce) {
  CloseSound();
  calls.clear();
  CWEND(1);
  EXPECT_EQ(fake::nowUs(), 0);
  EXPECT_EQ(callTrace(), "NNNNNNNNNNNSCP");  // queuing has no effect; the count reads 0 at once
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const SoundCall& c) { return c.kind == SoundCall::Count; }), 1);
  for (const SoundCall& call : calls)
    if (call.kind == SoundCall::Count) {
      EXPECT_EQ(call.result, 0);
    }
}

TEST_F(Signals, givenAPlayWeShouldSeeOpenAccentCharactersClose) {
  resetSoundService();
  setSoundObserver([this](const SoundCall& call) { calls.push_back(call); });
  calls.clear();
  OpenSound();
  SetVoiceAccent(1, 140, 255, 1, 200);
  CWSTART(1);
  settings.currentChar = "E";
  CWCODE();
  CWEND(1);
  CloseSound();
  const std::string trace = callTrace();
  EXPECT_EQ(trace.substr(0, 2), "OA");
  EXPECT_EQ(trace.back(), 'X');
  EXPECT_EQ(trace.find_first_of("OAX", 2), trace.size() - 1);
  const SoundCall& accent = calls[1];
  EXPECT_EQ(accent.voice, 1);
  EXPECT_EQ(accent.tempo, 140);
  EXPECT_EQ(accent.volume, 255);
  EXPECT_EQ(accent.mode, 1);
  EXPECT_EQ(accent.pitch, 200);
}

}  // namespace
}  // namespace kl::test
