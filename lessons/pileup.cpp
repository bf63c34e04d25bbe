// SPDX-License-Identifier: GPL-3.0-or-later
// PILEUP. The form of the run's settings and the learner's call, kept for
// the next run; the run worked from the keyboard (lessons/pileup_run.h); at
// its end the log checked against what the stations really sent, shown as a
// list and kept in the record.
#include "lessons/pileup.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/pileup_log.h"
#include "lessons/pileup_record.h"
#include "lessons/pileup_result.h"
#include "lessons/pileup_run.h"
#include "lessons/pileup_settings.h"
#include "lessons/typed_key.h"
#include "morse/settings.h"
#include "morse/speed_units.h"
#include "record/recorder.h"
#include "runtime/basic.h"
#include "runtime/failure.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "seams/window.h"

namespace kl {

using platform::Control;

namespace {

constexpr double kResultPoints = 8;  // [pt] of the QSO-by-QSO list at the end

// KEYLARK_PILEUP_SEED (decimal digits), for tests: every run draws the same
// stations. Otherwise each run its own.
std::uint64_t runSeed() {
  if (const char* fixed = std::getenv("KEYLARK_PILEUP_SEED")) {
    std::uint64_t seed = 0;
    bool digits = *fixed != 0;
    for (const char* c = fixed; *c && digits; ++c) {
      digits = *c >= '0' && *c <= '9';
      seed = seed * 10 + static_cast<std::uint64_t>(*c - '0');
    }
    if (digits) return seed;
  }
  return static_cast<std::uint64_t>(rnd() * 9007199254740992.0);  // 2^53
}

// The run's settings from those kept, and the learner's call after them;
// nothing on Cancel of either.
std::optional<PileupSettings> askSettings(int language) {
  std::string note;
  PileupSettings current = readPileupSettings(language, &note);
  if (!note.empty()) platform::messageBox(platform::WindowId::MainForm, "PILEUP", note, 0, 2);
  current.speedLpm = speedForTempo(settings.tempo);
  const std::optional<std::vector<int>> values =
      platform::formDialog(platform::WindowId::MainForm, pileupSettingsRequest(current, language));
  if (!values) return std::nullopt;
  PileupSettings chosen = pileupSettingsOfAnswer(*values, current, language);
  std::string shown = chosen.ownCall.empty() ? defaultOwnCall(language) : chosen.ownCall;
  for (;;) {
    const std::string typed = platform::inputBox(platform::WindowId::MainForm, "PILEUP", "Your call:", shown);
    if (typed == "\x1b") return std::nullopt;
    chosen.ownCall = ownCallOf(typed);
    if (!chosen.ownCall.empty()) break;
    platform::messageBox(platform::WindowId::MainForm, "PILEUP",
                         "That is not a call: 3 to 12 letters, digits and \"/\", a letter and a digit among them.", 0,
                         2);
    shown = typed.substr(0, kLongestOwnCall + 4);
  }
  std::string reason;
  if (!writePileupSettings(chosen, &reason))
    platform::messageBox(platform::WindowId::MainForm, "PILEUP",
                         std::string(pileupFileName) + " could not be written (" + reason +
                             "): the next run asks from the defaults.",
                         0, 2);
  return chosen;
}

LogCheck keep(const PileupRunRow& run, const PileupRunOutcome& outcome) {
  const LogCheck check = checkLog(outcome.log, outcome.stations, outcome.ranSeconds);
  recordPileupRun(pileupRunRows(run, check, outcome, recordTimeText(platform::localNow())));
  return check;
}

void leave() {
  platform::setFontSize(Control::Display, lesson.savedFontSize);
  endLesson();
}

}  // namespace

void PILEUP() {
  OFBTN();
  platform::focusWindow(platform::WindowId::MainForm);
  const int language = settings.language;
  for (;;) {
    const std::optional<PileupSettings> chosen = askSettings(language);
    if (!chosen) leave();
    platform::focusWindow(platform::WindowId::MainForm);
    platform::setText(Control::Display, " ");
    PileupRunRow run;
    run.startedAt = recordTimeText(platform::localNow());
    run.language = language;
    run.ownCall = chosen->ownCall;
    run.callers = chosen->callers;
    run.plannedSeconds = chosen->minutes * 60;
    run.speedLpm = chosen->speedLpm;
    run.underConditions = chosen->underConditions;
    PileupRunOutcome outcome;
    try {
      pileupRun(*chosen, language, runSeed(), outcome);
    } catch (const ProgramEnd&) {
      keep(run, outcome);  // the window closed mid-run: what was logged is kept
      throw;
    }
    const LogCheck check = keep(run, outcome);
    platform::setFontSize(Control::Display, kResultPoints);
    platform::setText(Control::Display, pileupResultText(check, outcome));
    platform::setText(Control::Status, " [Enter] quit   any other key: a new run");
    const TypedKey key = waitTypedKey();
    if (key.code == keyEnter || key.code == keyEsc) leave();
  }
}

void PILEUP_ON(platform::WindowId) {
  lesson.lessonMode = LessonMode::Pileup;
  platform::setText(platform::Control::ModeName, " PILEUP");
}

}  // namespace kl
