// SPDX-License-Identifier: GPL-3.0-or-later
// The error report's rules on the fake platform: which failures resume and
// which end the program, the report's text, the window while it waits, and
// library exceptions in a handler, in start-up and in the main flow.
#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>

#include "lessons/lesson_state.h"
#include "morse/settings.h"
#include "runtime/basic.h"
#include "runtime/failure.h"
#include "seams/window.h"
#include "shell/error_report.h"
#include "tests/shell/program_fixture.h"

namespace kl {
namespace {

using platform::WindowId;

std::function<void()> failure;  // what the test command does
int quickRuns = 0;

void FAILING_ON(WindowId) { failure(); }
void QUICK_ON(WindowId) { ++quickRuns; }
// The test's own commands, given as a menu item would give them.
constexpr platform::HandlerRef kFailing{FAILING_ON, "FAILING_ON"}, kQuick{QUICK_ON, "QUICK_ON"};

class ErrorReport : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    quickRuns = 0;
  }
};

const std::string kReportStart = "Error occured！No click! Just hit any key and send me the numbers as follows= ERR=";

TEST_F(ErrorReport, GivenTheNumbersWeShouldWriteTheExactText) {
  EXPECT_EQ(utf8FromCp932(errorReportText(58, 1230042)), kReportStart + " 58 ERL= 1230042");
  // The exclamation mark is the full-width one of CP932.
  EXPECT_NE(errorReportText(5, 1).find("\x81\x49"), std::string::npos);
}

TEST_F(ErrorReport, GivenFailuresInACommandWeShouldResumeOrReportByTheRules) {
  const struct {
    const char* what;
    std::function<void()> fails;
    bool helpOpenBefore, helpOpenAfter;
    int reportedNumber;         // 0: the program resumes
    int reportedLocation = -1;  // -1: any
  } cases[] = {
      {"a missing file resumes", [] { fail(errFileNotFound); }, false, false, 0},
      {"a missing file resumes and leaves the help window open", [] { fail(errFileNotFound); }, true, true, 0},
      {"any failure with the help window open closes it and resumes", [] { fail(errReadPastEnd); }, true, false, 0},
      {"a read past the end is reported", [] { fail(errReadPastEnd); }, false, false, 58},
      {"an overflow is reported", [] { toInt16(40000); }, false, false, errOverflow},
      {"std::out_of_range is reported as ours", [] { (void)std::string("ab").at(5); }, false, false, errSubscript,
       locationOfHandler("FAILING_ON")},
      {"std::bad_alloc is reported as ours", [] { throw std::bad_alloc(); }, false, false, errOutOfMemory,
       locationOfHandler("FAILING_ON")},
      {"std::length_error is reported as a string too long", [] { throw std::length_error("x"); }, false, false,
       errStringTooLong},
      {"any other library exception is reported", [] { throw std::bad_function_call(); }, false, false, errInternal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    failure = c.fails;
    if (c.helpOpenBefore) fake::menuAt(100, "HLP");
    fake::commandAt(200, kFailing);
    fake::commandAt(300, kQuick);
    fake::keysAt(400, "x");
    fake::closeMainWindowAt(1000);
    const int exitCode = runProgram();
    if (c.reportedNumber == 0) {
      EXPECT_EQ(exitCode, 0);
      EXPECT_EQ(fake::beepCount(), 0);
      EXPECT_EQ(quickRuns, 1);  // the program went on
      EXPECT_EQ(fake::windowOpen(WindowId::Form2), c.helpOpenAfter);
      EXPECT_EQ(fake::nowMs(), 1000);
      continue;
    }
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(fake::nowMs(), 400);  // ended by the key
    EXPECT_EQ(fake::beepCount(), 3);
    const std::string shown = text("Text10");
    ASSERT_EQ(shown.rfind(kReportStart + numberText(c.reportedNumber) + " ERL= ", 0), 0u) << shown;
    if (c.reportedLocation >= 0) {
      EXPECT_EQ(shown, kReportStart + numberText(c.reportedNumber) + " ERL=" + numberText(c.reportedLocation));
    }
    EXPECT_EQ(quickRuns, 0);  // the command given during the report never ran
  }
}

TEST_F(ErrorReport, GivenTheReportWeShouldShowItInFrontWithTheKeysAndChangeNothingOnAClick) {
  failure = [] { fail(errReadPastEnd); };
  fake::keysAt(100, "ab");          // typed before the failure: they do not end the report
  fake::commandAt(200, kFailing);
  fake::clickAt(300, "Radio2");     // JAPANESE: no mark moves, no command
  fake::clickAt(310, "Check2");
  fake::menuAt(320, "JAP");
  fake::commandAt(330, kQuick);
  fake::keysAt(5000, " ");
  EXPECT_EQ(runProgram(), 1);
  EXPECT_EQ(fake::nowMs(), 5000);
  EXPECT_TRUE(checked("Radio1"));
  EXPECT_FALSE(checked("Radio2"));
  EXPECT_FALSE(checked("Check2"));
  EXPECT_EQ(settings.language, 1);
  EXPECT_EQ(quickRuns, 0);
  const auto lines = fake::log();
  const auto report = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("text Text10=Error", 0) == 0; });
  ASSERT_NE(report, lines.end());
  EXPECT_NE(std::find(report, lines.end(), "activate MainForm"), lines.end());
  EXPECT_NE(std::find(report, lines.end(), "focus MainForm"), lines.end());
  EXPECT_NE(std::find(report, lines.end(), "ignored click Radio2"), lines.end());
  EXPECT_NE(std::find(report, lines.end(), "ignored menu JAP"), lines.end());
}

TEST_F(ErrorReport, GivenALessonsLargeTypeWeShouldShowTheReportInTheStartUpSize) {
  failure = [] {
    platform::setFontSize(platform::Control::Display, 120);
    fail(errReadPastEnd);
  };
  fake::commandAt(200, kFailing);
  fake::keysAt(300, "x");
  EXPECT_EQ(runProgram(), 1);
  EXPECT_EQ(fake::control("Text10").fontPoints, 14);
}

TEST_F(ErrorReport, GivenALibraryExceptionInAStartUpStepWeShouldReportItAtThatStep) {
  fake::onLog("text Edit1=", [] { throw std::bad_alloc(); });   // inside step 8
  fake::keysAt(100, "x");
  EXPECT_EQ(runProgram(), 1);
  EXPECT_EQ(fake::beepCount(), 3);
  const std::string shown = text("Text10");
  EXPECT_EQ(shown.rfind(kReportStart + " 7 ERL= ", 0), 0u) << shown;
  // The location names program.cpp's step, the same at every run.
  const std::string first = shown;
  resetForTests();
  fake::onLog("text Edit1=", [] { throw std::bad_alloc(); });
  fake::keysAt(100, "x");
  runProgram();
  EXPECT_EQ(text("Text10"), first);
}

TEST_F(ErrorReport, GivenAFailureBeforeTheWindowIsShownWeShouldShowItForTheReport) {
  fake::onLog("create MainForm", [] { fail(errBadFile); });   // step 1's own failure
  fake::keysAt(100, "x");
  EXPECT_EQ(runProgram(), 1);
  const auto lines = fake::log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "maximize MainForm"), lines.end());
  EXPECT_EQ(text("Text10").rfind(kReportStart + " 52 ERL= ", 0), 0u);
}

TEST_F(ErrorReport, GivenALibraryExceptionInTheMainFlowsOwnStepWeShouldReportIt) {
  fake::onLog("focus Button1", [] { throw std::out_of_range("main flow"); });
  fake::keysAt(100, "x");
  EXPECT_EQ(runProgram(), 1);
  EXPECT_EQ(text("Text10").rfind(kReportStart + " 9 ERL= ", 0), 0u);
}

TEST_F(ErrorReport, GivenAMissingFileInTheMainFlowWeShouldResumeAtItsTop) {
  fake::onLog("focus Button1", [] { fail(errFileNotFound); });
  fake::commandAt(100, kQuick);
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(quickRuns, 1);
  EXPECT_EQ(fake::logLines("focus Button1").size(), 3u);  // failed, then two passes
}

TEST_F(ErrorReport, GivenAnErrorOfTheTestScriptWeShouldLetItFailTheTest) {
  failure = [] { fake::control("NoSuchControl"); };
  fake::commandAt(100, kFailing);
  EXPECT_THROW(runProgram(), fake::ScriptError);
  EXPECT_EQ(fake::beepCount(), 0);
}

}  // namespace
}  // namespace kl
