// SPDX-License-Identifier: GPL-3.0-or-later
// Listening to the key on the fake platform: which contact each key of the
// window is under the settings; the input the settings name opened as they
// say, and one that cannot be opened or goes away said in the status while
// the window's keys still key.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "morse/key_session.h"
#include "morse/sidetone.h"
#include "platform/fake/fake_key_input.h"
#include "platform/fake/fake_platform.h"
#include "seams/clock.h"
#include "seams/event_loop.h"
#include "seams/key_input.h"
#include "shell/reset_for_tests.h"

namespace kl {
namespace {

using platform::KeyContact;
using platform::SendingKey;

class KeySessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    resetKeySession();
    resetSidetone();
  }
  void TearDown() override {
    platform::setKeyEdgeReceiver(nullptr, nullptr);
    resetKeySession();
  }

  // Takes the edges the session hands on in place of the sidetone.
  void recordEdges() {
    platform::setKeyEdgeReceiver(
        [](const platform::KeyEdge& edge, void* user) { static_cast<KeySessionTest*>(user)->edges.push_back(edge); },
        this);
  }

  std::vector<platform::KeyEdge> edges;
};

// The contact as one letter: S straight, . dit, - dah, x nothing.
char letterOf(const std::vector<platform::KeyEdge>& edges) {
  if (edges.empty()) return 'x';
  return "S.-"[static_cast<int>(edges.front().contact)];
}

TEST_F(KeySessionTest, GivenEachKeyOfTheWindowWeShouldHandOnTheContactTheInputKeyerPairAndSwapMakeIt) {
  struct Case {
    KeyInputKind input;
    KeyerKind keyer;
    int paddles;  // 0 Ctrl, 1 brackets
    bool swap;
    // Space, Left Ctrl, Right Ctrl, "[", "]", mouse left, mouse right
    const char* contacts;
  };
  const Case cases[] = {
      {KeyInputKind::Keyboard, KeyerKind::Straight, 0, false, "S.-xxxx"},
      {KeyInputKind::Keyboard, KeyerKind::IambicB, 0, false, "S.-xxxx"},
      {KeyInputKind::Keyboard, KeyerKind::IambicA, 0, true, "S-.xxxx"},
      {KeyInputKind::Keyboard, KeyerKind::Ultimatic, 1, false, "Sxx.-xx"},
      {KeyInputKind::Keyboard, KeyerKind::Bug, 1, true, "Sxx-.xx"},
      {KeyInputKind::Mouse, KeyerKind::Straight, 0, false, "xxxxxS-"},
      {KeyInputKind::Mouse, KeyerKind::Straight, 0, true, "xxxxxS-"},
      {KeyInputKind::Mouse, KeyerKind::Bug, 0, false, "xxxxx.-"},
      {KeyInputKind::Mouse, KeyerKind::IambicA, 1, false, "xxxxx.-"},
      {KeyInputKind::Mouse, KeyerKind::IambicB, 0, true, "xxxxx-."},
      {KeyInputKind::Midi, KeyerKind::IambicB, 0, false, "S.-xxxx"},
      {KeyInputKind::Serial, KeyerKind::Straight, 1, true, "Sxx-.xx"},
  };
  const SendingKey keys[] = {SendingKey::Space,       SendingKey::LeftControl,  SendingKey::RightControl,
                             SendingKey::LeftBracket, SendingKey::RightBracket, SendingKey::MouseLeft,
                             SendingKey::MouseRight};
  for (const Case& c : cases) {
    KeySettings s;
    s.input = static_cast<int>(c.input);
    s.keyer = static_cast<int>(c.keyer);
    s.keyboardPaddles = c.paddles;
    s.swapPaddles = c.swap;
    startKeySession(s, 1, 33);
    recordEdges();
    std::string seen;
    for (SendingKey key : keys) {
      edges.clear();
      keySessionSendingKey(key, true, 1000);
      seen += letterOf(edges);
    }
    EXPECT_EQ(seen, c.contacts) << "input " << s.input << " keyer " << s.keyer << " paddles " << c.paddles
                                << " swap " << c.swap;
    stopKeySession();
  }
}

TEST_F(KeySessionTest, GivenAKeyOfTheWindowWeShouldHandOnItsMovementAtTheEventsOwnTimeFromItsSource) {
  KeySettings s;
  s.input = static_cast<int>(KeyInputKind::Mouse);
  startKeySession(s, 1, 33);
  recordEdges();
  keySessionSendingKey(SendingKey::MouseLeft, true, 5'000'123);
  keySessionSendingKey(SendingKey::MouseLeft, false, 5'060'456);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_TRUE(edges[0].down);
  EXPECT_FALSE(edges[1].down);
  EXPECT_EQ(edges[0].atUs, 5'000'123);
  EXPECT_EQ(edges[1].atUs, 5'060'456);
  EXPECT_EQ(edges[1].source, platform::KeySource::Mouse);

  // Nothing is handed on once the session has stopped.
  stopKeySession();
  edges.clear();
  keySessionSendingKey(SendingKey::MouseLeft, true, 6'000'000);
  EXPECT_TRUE(edges.empty());
}

TEST_F(KeySessionTest, GivenAnInputThatCannotBeOpenedWeShouldSayWhyInTheStatusAndStillKeyTheWindowsKeys) {
  fake::failMidiOpens("The MIDI port is busy.");
  fake::failSerialOpens("/dev/ttyUSB0: Permission denied (join the dialout group)");
  for (KeyInputKind input : {KeyInputKind::Midi, KeyInputKind::Serial}) {
    KeySettings s;
    s.input = static_cast<int>(input);
    startKeySession(s, 1, 33);
    EXPECT_EQ(keySessionStatus(), input == KeyInputKind::Midi
                                      ? "The MIDI port is busy."
                                      : "/dev/ttyUSB0: Permission denied (join the dialout group)");
    recordEdges();
    edges.clear();
    keySessionSendingKey(SendingKey::Space, true, 1000);
    EXPECT_EQ(letterOf(edges), 'S');
    // The keyboard chosen instead: the status has nothing more to say.
    s.input = static_cast<int>(KeyInputKind::Keyboard);
    startKeySession(s, 1, 33);
    EXPECT_EQ(keySessionStatus(), "");
    stopKeySession();
  }
}

TEST_F(KeySessionTest, GivenAnInputOpenedWeShouldOpenItAsTheSettingsSayKeepItThroughOtherChangesAndSayWhenItGoesAway) {
  fake::setMidiPorts({"24:0 Vail Adapter MIDI 1"});
  KeySettings s;
  s.input = static_cast<int>(KeyInputKind::Midi);
  s.keyer = static_cast<int>(KeyerKind::Straight);
  s.midiDitNote = 70;
  s.midiModeMessage = true;
  startKeySession(s, 1, 33);
  ASSERT_TRUE(fake::openedMidiKey().has_value());
  EXPECT_EQ(fake::openedMidiKey()->ditNote, 70);
  EXPECT_EQ(fake::openedMidiKey()->dahNote, 62);
  EXPECT_TRUE(fake::openedMidiKey()->straight);
  EXPECT_TRUE(fake::openedMidiKey()->sendMidiMode);
  // The speed changed keeps the port open; the keyer changed to paddles
  // opens it again with the dah note its own.
  s.lettersPerMinute = 120;
  startKeySession(s, 1, 33);
  s.keyer = static_cast<int>(KeyerKind::IambicB);
  startKeySession(s, 1, 33);
  EXPECT_FALSE(fake::openedMidiKey()->straight);
  stopKeySession();
  EXPECT_FALSE(fake::midiKeyOpen());
  const std::vector<std::string> log = fake::keyInputLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "close midi");
  EXPECT_EQ(log[3], "close midi");

  fake::setSerialPorts({"/dev/ttyUSB1"});
  s = KeySettings{};
  s.input = static_cast<int>(KeyInputKind::Serial);
  s.serialDevice = "/dev/ttyUSB1";
  s.serialDitLine = 2;
  s.serialDahLine = 0;
  startKeySession(s, 1, 33);
  ASSERT_TRUE(fake::serialKeyOpen());
  EXPECT_EQ(fake::openedSerialKey()->dit, platform::SerialLine::Dcd);
  EXPECT_EQ(fake::openedSerialKey()->dah, platform::SerialLine::Cts);
  EXPECT_EQ(keySessionStatus(), "");
  const std::int64_t goneUs = platform::monotonicUs() + 50000;
  fake::serialVanishAt(goneUs, EIO);
  // The news wakes the program thread's wait.
  platform::pumpEvents(goneUs / 1000 + 100);
  EXPECT_LT(platform::monotonicUs(), goneUs / 1000 * 1000 + 100000);
  updateKeySession(platform::monotonicUs());
  EXPECT_EQ(keySessionStatus(), "The serial port /dev/ttyUSB1 went away (Input/output error): the serial key is closed");
  // The window's keys still key.
  recordEdges();
  keySessionSendingKey(SendingKey::Space, true, platform::monotonicUs());
  EXPECT_EQ(letterOf(edges), 'S');
}

}  // namespace
}  // namespace kl
