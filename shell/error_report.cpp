// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/error_report.h"

#include <cstdio>

#include "lessons/lesson_state.h"
#include "runtime/basic.h"
#include "seams/event_loop.h"
#include "seams/clock.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "seams/window.h"
#include "shell/shell_state.h"

namespace kl {

using platform::Control;

namespace {

using platform::WindowId;

// While the report waits, clicks change nothing and commands never run.
struct ReportWait {
  NoCommands blocked;
  ReportWait() {
    shell.reporting = true;
    platform::ignoreClicks(true);
  }
  ~ReportWait() {
    platform::ignoreClicks(false);
    shell.reporting = false;
  }
  ReportWait(const ReportWait&) = delete;
  ReportWait& operator=(const ReportWait&) = delete;
};

[[noreturn]] void showReport(const RunError& failure) {
  // The numbers, and what only a developer needs, also where a terminal
  // or the desktop's log keeps them.
  std::fprintf(stderr, "keylark: ERR=%d ERL=%d %s\n", failure.number, failure.location, failure.detail.c_str());
  if (!platform::windowExists(WindowId::MainForm)) endProgram(1);

  ReportWait wait;
  for (int i = 0; i < 3; ++i) platform::beep();
  // Readable whatever a lesson left in the display (120-point characters):
  // the size start-up found.
  if (platform::fontSize(Control::Display) > lesson.savedFontSize) platform::setFontSize(Control::Display, lesson.savedFontSize);
  platform::setText(Control::Display, errorReportText(failure.number, failure.location));

  // Shown, in front, and taking the keys; keys typed before the report do
  // not answer it.
  if (!shell.windowShown) {
    platform::showMaximized(WindowId::MainForm);
    shell.windowShown = true;
  }
  platform::makeActive(WindowId::MainForm);
  platform::focusWindow(WindowId::MainForm);
  platform::pumpEvents(platform::monotonicMs());
  while (platform::takeKey()) {
  }
  waitKeys(1);
  endProgram(1);
}

}  // namespace

std::string errorReportText(int number, int location) {
  return sj("Error occured！No click! Just hit any key and send me the numbers as follows= ERR=") + numberText(number) +
         " ERL=" + numberText(location);
}

void ERRORREPORT(const RunError& failure) {
  // 1. Every file is read or written whole inside one call of the file
  //    layer, so none is open here to be closed.
  // 2. Reading the settings file at start-up: start-up goes on without them.
  if (shell.openingSettingsFile) return;
  // 3. A file to be read is missing (the help document): the command is
  //    abandoned and the program goes on.
  if (failure.number == errFileNotFound) return;
  // 4. The help window is open: it is closed and the program goes on.
  if (platform::windowExists(WindowId::Form2)) {
    platform::closeWindow(WindowId::Form2);
    return;
  }
  // 5. The report, and the end.
  showReport(failure);
}

void reportFailure(const RunError& failure) {
  if (ErrorHandler handler = errorHandler()) {
    handler(failure);
    return;
  }
  throw failure;
}

}  // namespace kl
