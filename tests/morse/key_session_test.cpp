// SPDX-License-Identifier: GPL-3.0-or-later
// Listening to the key on the fake platform: which contact each key of the
// window is under the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morse/key_session.h"
#include "morse/sidetone.h"
#include "platform/fake/fake_platform.h"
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

}  // namespace
}  // namespace kl
