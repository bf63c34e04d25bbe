// SPDX-License-Identifier: GPL-3.0-or-later
// Listening to the key on the fake platform: which contact each key of the
// window is under the settings; the input the settings name opened as they
// say, and one that cannot be opened or goes away said in the status while
// the window's keys still key; a text keyed on the window's keys decoded
// through the real sidetone on the virtual clock, handed on time or late.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "morse/key_session.h"
#include "morse/sidetone.h"
#include "platform/fake/fake_key_input.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_sidetone.h"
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

// The patterns of the letters keyed below.
const std::map<char, std::string> kPatterns = {{'C', "-.-."}, {'Q', "--.-"}, {'D', "-.."}, {'E', "."},
                                               {'K', "-.-"}, {'M', "--"}};

// One movement of a key of the window: at `atUs`, handed on `lateUs` after.
struct Keying {
  SendingKey key;
  bool down;
  std::int64_t atUs;
};

// `text` keyed as a straight key on `key` from `startUs`, one unit `unitUs`.
std::vector<Keying> straightKeying(const std::string& text, SendingKey key, std::int64_t startUs,
                                   std::int64_t unitUs) {
  std::vector<Keying> keying;
  std::int64_t t = startUs;
  for (char c : text) {
    for (char mark : kPatterns.at(c)) {
      keying.push_back({key, true, t});
      t += (mark == '.' ? 1 : 3) * unitUs;
      keying.push_back({key, false, t});
      t += unitUs;
    }
    t += 2 * unitUs;
  }
  return keying;
}

// `text` tapped on the paddles: a short tap on `dit` or `dah` for each
// element, the next once the keyer's element and its gap are over.
std::vector<Keying> paddleKeying(const std::string& text, SendingKey dit, SendingKey dah, std::int64_t startUs,
                                 std::int64_t unitUs) {
  std::vector<Keying> keying;
  std::int64_t t = startUs;
  for (char c : text) {
    for (char mark : kPatterns.at(c)) {
      const SendingKey paddle = mark == '.' ? dit : dah;
      keying.push_back({paddle, true, t});
      keying.push_back({paddle, false, t + unitUs / 3});
      t += (mark == '.' ? 2 : 4) * unitUs + unitUs / 2;
    }
    t += 2 * unitUs;
  }
  return keying;
}

TEST_F(KeySessionTest, GivenATextKeyedOnTheWindowsKeysWeShouldDecodeItThroughTheSidetoneHandedOnTimeOrLate) {
  struct Case {
    KeyInputKind input;
    KeyerKind keyer;
    int paddles;
    bool swap;
    std::string text;
    bool straight;          // keyed as a straight key, else tapped on the paddles
    SendingKey dit, dah;    // the straight key is `dit`
    std::int64_t lateUs;    // each movement handed on this long after it happened
  };
  constexpr std::int64_t kUnitUs = 60000;  // 100 letters/min, the keyer's default
  const Case cases[] = {
      {KeyInputKind::Keyboard, KeyerKind::Straight, 0, false, "CQ", true, SendingKey::Space, SendingKey::Space, 0},
      {KeyInputKind::Keyboard, KeyerKind::Straight, 0, false, "CQ", true, SendingKey::Space, SendingKey::Space,
       25000},
      {KeyInputKind::Keyboard, KeyerKind::IambicA, 0, false, "DE", false, SendingKey::LeftControl,
       SendingKey::RightControl, 0},
      {KeyInputKind::Keyboard, KeyerKind::IambicB, 1, true, "KM", false, SendingKey::RightBracket,
       SendingKey::LeftBracket, 15000},
      {KeyInputKind::Mouse, KeyerKind::Ultimatic, 0, false, "DE", false, SendingKey::MouseLeft,
       SendingKey::MouseRight, 0},
      {KeyInputKind::Mouse, KeyerKind::Straight, 0, false, "CQ", true, SendingKey::MouseLeft, SendingKey::MouseLeft,
       10000},
  };
  for (const Case& c : cases) {
    resetForTests();
    resetKeySession();
    KeySettings s;
    s.input = static_cast<int>(c.input);
    s.keyer = static_cast<int>(c.keyer);
    s.keyboardPaddles = c.paddles;
    s.swapPaddles = c.swap;
    startKeySession(s, 1, 33);
    const std::int64_t startUs = platform::monotonicUs() + 100000;
    const std::vector<Keying> keying = c.straight ? straightKeying(c.text, c.dit, startUs, kUnitUs)
                                                  : paddleKeying(c.text, c.dit, c.dah, startUs, kUnitUs);
    for (const Keying& k : keying) {
      fake::runSidetoneUntilUs(k.atUs + c.lateUs);
      keySessionSendingKey(k.key, k.down, k.atUs);
      updateKeySession(platform::monotonicUs());
    }
    // The silence after the last mark closes the last character, at the
    // time the session names.
    for (int step = 0; step < 10; ++step) {
      const std::optional<std::int64_t> at = keySessionRefreshAtUs();
      fake::runSidetoneUntilUs(at ? *at : platform::monotonicUs() + 100000);
      updateKeySession(platform::monotonicUs());
    }
    std::string text = keySessionDecoder().text();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(text, c.text) << "input " << s.input << " keyer " << s.keyer << " handed " << c.lateUs << " us late";
    EXPECT_EQ(keySessionDecoder().openPattern(), "");
    stopKeySession();
  }
}

}  // namespace
}  // namespace kl
