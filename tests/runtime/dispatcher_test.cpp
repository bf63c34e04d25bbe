// SPDX-License-Identifier: GPL-3.0-or-later
// The event model: commands run one at a time, never nested; waits outside a
// handler let commands run at once; failures unwind to the main flow;
// closing the window ends the program from any wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seams/event_loop.h"
#include "platform/fake/fake_platform.h"
#include "runtime/runtime.h"
#include "seams/window.h"
#include "shell/reset_for_tests.h"

namespace kl {
namespace {

using platform::Control;
using platform::ControlKind;
using platform::WindowId;

std::vector<std::string> trace;
std::vector<int> reportedErrors;

void note(const std::string& what) { trace.push_back(what + "@" + std::to_string(fake::nowMs())); }

// Handlers of the test window.
void SLOW_ON(WindowId) {
  note("slow begins");
  EXPECT_TRUE(inHandler());
  pauseSteps(100);  // one second, inside a handler
  note("slow ends");
}
void QUICK_ON(WindowId) { note(inHandler() ? "quick" : "quick outside a handler"); }
void FAILING_ON(WindowId) {
  note("failing begins");
  pauseSteps(10);
  fail(58);
}
void CHECK1_ON(WindowId) { note("CHECK1_ON"); }
void LEX0_ON(WindowId) { note("LEX0_ON"); }
void NAMED_ON(WindowId) { note("NAMED_ON"); }

void recordError(const RunError& failure) {
  reportedErrors.push_back(failure.number);
  note("error report");
}

const platform::WindowLayout& testLayout() {
  static const platform::WindowLayout layout{
      WindowId::MainForm, "test", 0, 0, 648, 462, {0, 0, 128}, false,
      {
          {Control::Start, "Slow", ControlKind::PushButton, "SLOW", 0, 0, 10, 10, {}, {}, platform::Align::Left, false, true, {SLOW_ON, "SLOW_ON"}},
          {Control::Quit, "Quick", ControlKind::PushButton, "QUICK", 0, 0, 10, 10, {}, {}, platform::Align::Left, false, true, {QUICK_ON, "QUICK_ON"}},
          {Control::SpeedSet, "Failing", ControlKind::PushButton, "FAIL", 0, 0, 10, 10, {}, {}, platform::Align::Left, false, true, {FAILING_ON, "FAILING_ON"}},
          {Control::Letters, "Check1", ControlKind::CheckBox, "26ltrs", 0, 0, 10, 10, {}, {}, platform::Align::Left, false, true, {CHECK1_ON, "CHECK1_ON"}},
          {Control::Numbers, "Check2", ControlKind::CheckBox, "NUMBERS", 0, 0, 10, 10, {}, {}, platform::Align::Left, false, true, platform::kNoHandler},
          {Control::Repeat, "Other", ControlKind::PushButton, "OTHER", 0, 0, 10, 10, {}, {}, platform::Align::Left, false, true, {NAMED_ON, "NAMED_ON"}},
      }};
  return layout;
}

const std::vector<platform::MenuEntry>& testMenu() {
  using Entry = platform::MenuEntry;
  static const std::vector<Entry> menu{
      {Entry::Popup, "RATIO", 0, "RATIO", {}, {
          {Entry::Item, "0", 274, "lex0", {LEX0_ON, "LEX0_ON"}, {}},
          {Entry::Item, "none", 275, "NOSUCH", platform::kNoHandler, {}},
      }, false, platform::MenuPopup::Ratio},
  };
  return menu;
}

class Dispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    trace.clear();
    reportedErrors.clear();
    platform::createMainWindow(testLayout(), testMenu());
    setErrorHandler(recordError);
  }

  // The main flow's idle loop, until the window closes.
  static void runMainLoop() {
    try {
      for (;;) waitOneHandler();
    } catch (const ProgramEnd&) {
      note("program ends");
    }
  }
};

struct ScriptCase {
  const char* name;
  std::function<void()> script;
  std::vector<std::string> expected;
};

TEST_F(Dispatcher, GivenScriptedCommandsWeShouldRunThemInTheseOrders) {
  const std::vector<ScriptCase> cases = {
      {"a command given during a handler runs after it",
       [] {
         fake::clickAt(0, "Slow");
         fake::clickAt(500, "Quick");
         fake::closeMainWindowAt(5000);
       },
       {"slow begins@0", "slow ends@1000", "quick@1000", "program ends@5000"}},
      {"two commands given during a handler run in the order given",
       [] {
         fake::clickAt(0, "Slow");
         fake::menuAt(200, "lex0");
         fake::clickAt(300, "Quick");
         fake::closeMainWindowAt(5000);
       },
       {"slow begins@0", "slow ends@1000", "LEX0_ON@1000", "quick@1000", "program ends@5000"}},
      {"a second slow command starts only when the first has ended",
       [] {
         fake::clickAt(0, "Slow");
         fake::clickAt(10, "Slow");
         fake::closeMainWindowAt(5000);
       },
       {"slow begins@0", "slow ends@1000", "slow begins@1000", "slow ends@2000", "program ends@5000"}},
      {"closing the window inside a handler's wait ends the program at once",
       [] {
         fake::clickAt(0, "Slow");
         fake::clickAt(100, "Quick");
         fake::closeMainWindowAt(300);
       },
       {"slow begins@0", "program ends@300"}},
      {"a failure abandons the handler, reaches the error handler and the wait goes on",
       [] {
         fake::clickAt(0, "Failing");
         fake::clickAt(50, "Quick");
         fake::closeMainWindowAt(1000);
       },
       {"failing begins@0", "error report@100", "quick@100", "program ends@1000"}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.script();
    runMainLoop();
    EXPECT_EQ(trace, c.expected);
  }
}

TEST_F(Dispatcher, GivenACommandDuringANonHandlerWaitWeShouldRunItAtOnce) {
  fake::clickAt(300, "Quick");
  pauseSteps(100);  // main-flow code, not a handler
  note("pause ends");
  EXPECT_EQ(trace, (std::vector<std::string>{"quick@300", "pause ends@1000"}));
}

TEST_F(Dispatcher, GivenAFailureInAHandlerWeShouldReportItsNumberAndKeepItsLocation) {
  setErrorHandler([](const RunError& failure) { reportedErrors.push_back(failure.location); });
  fake::clickAt(0, "Failing");
  fake::closeMainWindowAt(500);
  runMainLoop();
  ASSERT_EQ(reportedErrors.size(), 1u);
  EXPECT_GT(reportedErrors[0], 0);
  // The same step fails at the same location every time.
  const int first = reportedErrors[0];
  SetUp();
  setErrorHandler([](const RunError& failure) { reportedErrors.push_back(failure.location); });
  fake::clickAt(0, "Failing");
  fake::closeMainWindowAt(500);
  runMainLoop();
  EXPECT_EQ(reportedErrors, std::vector<int>{first});
}

TEST_F(Dispatcher, GivenCommandsWeShouldRunTheHandlerTheirTableGaveThemAndNothingForAnEntryWithout) {
  fake::menuAt(0, "lex0");          // the menu item's handler
  fake::clickAt(10, "Check1");      // the layout's handler
  fake::clickAt(20, "Check2");      // no handler by design: nothing runs
  fake::clickAt(30, "Other");       // a handler not named after its control
  fake::menuAt(40, "NOSUCH");       // a menu item without a handler does nothing
  fake::closeMainWindowAt(1000);
  runMainLoop();
  EXPECT_EQ(trace, (std::vector<std::string>{"LEX0_ON@0", "CHECK1_ON@10", "NAMED_ON@30", "program ends@1000"}));
}

TEST_F(Dispatcher, GivenKeysWeShouldReturnThemInOrderAndNotBeforeTheyAreTyped) {
  fake::keysAt(250, "AB");
  fake::keysAt(400, "C");
  EXPECT_EQ(nextKey(), "");
  EXPECT_EQ(waitKeys(3), "ABC");
  EXPECT_EQ(fake::nowMs(), 400);
}

TEST_F(Dispatcher, GivenCommandsBlockedWeShouldNotRunThemWhileWaitingForAKey) {
  fake::clickAt(0, "Quick");
  fake::keysAt(100, "x");
  {
    NoCommands blocked;
    EXPECT_EQ(waitKeys(1), "x");
  }
  EXPECT_TRUE(trace.empty());
}

TEST_F(Dispatcher, GivenNothingThatCanEndAWaitTheFakeShouldSaySoInsteadOfHanging) {
  EXPECT_THROW(waitKeys(1), fake::ScriptError);
}

TEST_F(Dispatcher, GivenDisplayUpdatesDueAtMomentsWeShouldMakeThemInOrderEachAtItsMomentFromWhateverWaitRuns) {
  showWhenDue(fake::nowUs(), [] { note("due now"); });
  showWhenDue(300500, [] { note("due at 300.5 ms"); });
  showWhenDue(200000, [] { note("due earlier, handed over later"); });
  EXPECT_EQ(pendingShowCount(), 2u);
  fake::keysAt(1000, "x");
  {
    // A wait for something else, with commands blocked, still makes them.
    NoCommands blocked;
    EXPECT_EQ(waitKeys(1), "x");
  }
  showWhenDue(2000000, [] { note("waited for"); });
  waitForPendingShows();
  note("all shown");
  // The window closes while one is pending: it is dropped, never made.
  showWhenDue(9000000, [] { note("never"); });
  fake::closeMainWindowAt(3000);
  EXPECT_THROW(waitForPendingShows(), ProgramEnd);
  EXPECT_EQ(pendingShowCount(), 0u);
  EXPECT_EQ(trace, (std::vector<std::string>{"due now@0", "due at 300.5 ms@301", "due earlier, handed over later@301",
                                             "waited for@2000", "all shown@2000"}));
}

// The audio output's wake-up ends a wait for a condition that the audio
// thread makes true, without a deadline and without polling.
struct DrainCounter {
  std::int64_t framesLeft = 400;  // 50 ms at 8000 Hz
};

bool drainFill(float* out, int frames, std::int64_t, void* user) {
  auto* counter = static_cast<DrainCounter*>(user);
  for (int i = 0; i < frames; ++i) out[i] = 0;
  if (counter->framesLeft > 0) {
    counter->framesLeft -= frames;
    if (counter->framesLeft <= 0) platform::postWake();
  }
  return counter->framesLeft > 0;
}

TEST_F(Dispatcher, GivenAnAudioWakeUpWeShouldEndTheWaitWhenTheQueueDrains) {
  DrainCounter counter;
  platform::startAudioOutput(drainFill, &counter);
  waitUntil([&counter] { return counter.framesLeft <= 0; });
  EXPECT_EQ(fake::nowMs(), 50);
  platform::stopAudioOutput();
}

}  // namespace
}  // namespace kl
