// SPDX-License-Identifier: GPL-3.0-or-later
// The event model on the real Qt platform: a real click reaches its handler
// through the dispatcher, waits block and wake, closing the window ends the
// program from inside a wait.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "seams/clock.h"
#include "seams/event_loop.h"
#include "runtime/runtime.h"
#include "seams/window.h"
#include "shell/layout.h"
#include "shell/reset_for_tests.h"

namespace kl {
namespace {

int startClicks = 0;
void COUNTING_START(platform::WindowId) { ++startClicks; }

QPushButton* button(const char* name) {
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == name) return qobject_cast<QPushButton*>(w);
  return nullptr;
}

// The main window with START counting its clicks.
const platform::WindowLayout& countingLayout() {
  static const platform::WindowLayout layout = [] {
    platform::WindowLayout counting = mainFormLayout();
    for (platform::ControlLayout& c : counting.controls)
      if (c.id == platform::Control::Start) c.click = {COUNTING_START, "COUNTING_START"};
    return counting;
  }();
  return layout;
}

class QtEventLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    platform::createMainWindow(countingLayout(), formMenu());
    platform::showMaximized(platform::WindowId::MainForm);
    startClicks = 0;
  }
};

TEST_F(QtEventLoop, GivenARealClickOnStartWeShouldRunItsHandlerThroughTheDispatcher) {
  QPushButton* start = button("Button1");
  ASSERT_NE(start, nullptr);
  QTimer::singleShot(20, [start] { QTest::mouseClick(start, Qt::LeftButton); });
  waitOneHandler();
  EXPECT_EQ(startClicks, 1);
}

TEST_F(QtEventLoop, GivenAPauseWeShouldKeepTheWindowAliveAndReturnOnTime) {
  // A click during a main-flow pause runs at once, inside the pause.
  QPushButton* start = button("Button1");
  QTimer::singleShot(50, [start] { QTest::mouseClick(start, Qt::LeftButton); });
  const std::int64_t before = platform::monotonicMs();
  pauseSteps(20);
  const std::int64_t took = platform::monotonicMs() - before;
  EXPECT_EQ(startClicks, 1);
  EXPECT_GE(took, 200);
  EXPECT_LT(took, 2000);
}

TEST_F(QtEventLoop, GivenAWakeFromAnotherThreadWeShouldEndTheWaitWithoutADeadline) {
  std::atomic<bool> drained{false};
  std::thread audio([&drained] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    drained = true;
    platform::postWake();
  });
  EXPECT_TRUE(waitUntil([&drained] { return drained.load(); }));
  audio.join();
}

TEST_F(QtEventLoop, GivenDeferredDeletionsWeShouldDeliverThemWhileWaiting) {
  QPointer<QObject> doomed = new QObject;
  doomed->deleteLater();
  pauseSteps(2);
  EXPECT_TRUE(doomed.isNull());
}

TEST_F(QtEventLoop, GivenTheMainWindowClosedInsideAWaitWeShouldEndTheProgram) {
  QTimer::singleShot(50, [] { platform::closeWindow(platform::WindowId::MainForm); });
  EXPECT_THROW(pauseSteps(500), ProgramEnd);
  EXPECT_TRUE(platform::endRequested());
}

TEST_F(QtEventLoop, GivenTheResetAfterTheWindowWasClosedWeShouldRunANewWindowAsAtStart) {
  platform::closeWindow(platform::WindowId::MainForm);
  EXPECT_THROW(pauseSteps(1), ProgramEnd);
  resetForTests();
  EXPECT_FALSE(platform::endRequested());
  EXPECT_FALSE(platform::windowExists(platform::WindowId::MainForm));
  platform::createMainWindow(countingLayout(), formMenu());
  QTimer::singleShot(20, [] { QTest::mouseClick(button("Button1"), Qt::LeftButton); });
  waitOneHandler();
  EXPECT_EQ(startClicks, 1);
}

}  // namespace
}  // namespace kl
