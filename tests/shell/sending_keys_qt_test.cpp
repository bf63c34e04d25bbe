// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's sending keys on the real Qt platform: while a lesson
// listens to the key, Space, the Ctrl keys, the brackets and the mouse over
// the display are edges with the events' own times, never typed; the rest is
// typed as before.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include <string>
#include <vector>

#include "seams/window.h"
#include "tests/shell/qt_window_fixture.h"

namespace kl {
namespace {

using platform::SendingKey;

struct Edge {
  SendingKey key;
  bool down;
  std::int64_t atUs;
};
std::vector<Edge> edges;
void receive(SendingKey key, bool down, std::int64_t atUs) { edges.push_back({key, down, atUs}); }

class QtSendingKeys : public QtWindowFixture {
 protected:
  void SetUp() override {
    QtWindowFixture::SetUp();
    focusClientArea();
    edges.clear();
    platform::setSendingKeys(&receive);
  }
  void TearDown() override {
    platform::setSendingKeys(nullptr);
    QtWindowFixture::TearDown();
  }
  static void key(QEvent::Type type, int key, quint32 scanCode, quint32 keysym, const QString& text,
                  bool repeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, scanCode, keysym, 0, text, repeat);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
  }
};

TEST_F(QtSendingKeys, GivenTheKeysContactsWeShouldHandThemOnDownAndUpAndTypeNothing) {
  key(QEvent::KeyPress, Qt::Key_Space, 65, 0x20, " ");
  key(QEvent::KeyPress, Qt::Key_Space, 65, 0x20, " ", true);  // auto-repeat: nothing
  key(QEvent::KeyRelease, Qt::Key_Space, 65, 0x20, " ");
  key(QEvent::KeyPress, Qt::Key_Control, 37, 0xffe3, "");
  key(QEvent::KeyPress, Qt::Key_Control, 105, 0xffe4, "");
  key(QEvent::KeyPress, Qt::Key_BracketRight, 35, 0x5d, "]");
  const std::vector<std::pair<SendingKey, bool>> expected{{SendingKey::Space, true},
                                                          {SendingKey::Space, false},
                                                          {SendingKey::LeftControl, true},
                                                          {SendingKey::RightControl, true},
                                                          {SendingKey::RightBracket, true}};
  ASSERT_EQ(edges.size(), expected.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    EXPECT_EQ(edges[i].key, expected[i].first) << i;
    EXPECT_EQ(edges[i].down, expected[i].second) << i;
    EXPECT_GT(edges[i].atUs, 0) << i;
  }
  EXPECT_EQ(queuedKeys(), "");
  key(QEvent::KeyPress, Qt::Key_A, 38, 0x61, "a");  // not a contact: typed as ever
  key(QEvent::KeyPress, Qt::Key_Return, 36, 0xff0d, "\r");
  EXPECT_EQ(queuedKeys(), "a\r");
}

TEST_F(QtSendingKeys, GivenTheMouseOverTheDisplayWeShouldHandItsButtonsOn) {
  QWidget* display = widget("Text10");
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(5, 5), display->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(display, &event);
  }
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0].key, SendingKey::MouseRight);
  EXPECT_TRUE(edges[0].down);
  EXPECT_FALSE(edges[1].down);
}

TEST_F(QtSendingKeys, GivenTheLessonOverWeShouldTypeSpaceAgain) {
  platform::setSendingKeys(nullptr);
  key(QEvent::KeyPress, Qt::Key_Space, 65, 0x20, " ");
  EXPECT_TRUE(edges.empty());
  EXPECT_EQ(queuedKeys(), " ");
}

}  // namespace
}  // namespace kl
