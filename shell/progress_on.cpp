// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progress_on.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/shown_form.h"
#include "morse/settings.h"
#include "seams/clock.h"
#include "seams/files.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "record/answers.h"
#include "record/csv_export.h"
#include "record/recorder.h"
#include "record/statistics.h"
#include "shell/progress_callsigns.h"
#include "shell/progress_pileup.h"
#include "shell/progress_sending.h"
#include "shell/progress_course.h"
#include "shell/progress_files.h"

namespace kl {
namespace {

using platform::ProgressAction;
using platform::ProgressView;

constexpr platform::WindowId kMain = platform::WindowId::MainForm;
constexpr std::size_t kMostCramLetters = 20;  // what the cram lesson's letter entry takes

const char* languageName(int language) { return language == 2 ? "JAPANESE" : "ENGLISH"; }

// A key as the window lists it: as the main display shows it, and the keys
// without a glyph by name.
std::string shownKey(std::uint8_t code, int language) {
  switch (code) {
    case ' ': return "[Space]";
    case 8: return "[BS]";
    case 9: return "[Tab]";
    case 27: return "[Esc]";
    default: break;
  }
  if (code < 32 || code == 127) return "[" + std::to_string(code) + "]";
  return shownForm(std::string(1, static_cast<char>(code)), language);
}

std::string emptyNotice(int language, int period) {
  const char* when = period == platform::periodToday       ? "today"
                     : period == platform::periodLast7Days ? "in the last 7 days"
                                                           : "yet";
  return std::string("No answers in ") + languageName(language) + " recorded " + when + "." + "\r\r" +
         "Choose MENU > \"5:ANSWER by typing\" and type each character you hear: every answer is kept here, "
         "right or wrong, with the time you took to recognise it. Then this window shows, character by "
         "character, how often you were right, how quickly you answered and what you confused, day by day.";
}

// Why the record cannot be shown, in the window itself (no box: the user
// asked to look, and the lesson's box says it once already).
std::string failureNotice(const RecordFailure& failure) {
  return cp932FromUtf8(failure.what()) + "\r\r" +
         "The practice record cannot be shown. Move the file away to start a new record; "
         "KEYLARK never overwrites it.";
}

// A day of the chart; nothing for a time that is no date (a file written by
// hand or by another program).
std::optional<platform::ProgressDayRow> dayRow(const DayFigures& d) {
  platform::ProgressDayRow row;
  if (!recordDay(d.day, row.year, row.month, row.day)) return std::nullopt;
  row.answers = d.answers;
  row.right = d.right;
  row.medianReactionMs = d.medianReactionMs;
  return row;
}

// The CSV export of the whole record; returns the status line.
std::string exportRecord() {
  const std::optional<std::string> path = platform::exportFileDialog("keylark.csv");
  if (!path) return "";
  std::string csv;
  int answers = 0;
  RecordDb db;
  try {
    db = openRecord(recorder.path);
    answers = answerCount(db.get());
    csv = answersCsv(db.get());
  } catch (const RecordFailure& failure) {
    return "The export failed: " + cp932FromUtf8(failure.what());
  }
  // The save dialog has asked before replacing a file. The new one takes
  // its place whole (the old one stays on a full disk); a link is followed,
  // and a pipe or a device is never replaced.
  std::string temporary, message;
  if (platform::createFileBeside(*path, csv, &temporary, &message) != 0 ||
      platform::replaceFile(temporary, *path, &message) != 0)
    return "The export failed: " + cp932FromUtf8(message);
  std::string callsigns;
  try {
    callsigns = exportCallsigns(db.get(), *path);
  } catch (const RecordFailure& failure) {
    callsigns = " The callsign runs' export failed: " + cp932FromUtf8(failure.what());
  }
  std::string sending;
  try {
    sending = exportSending(db.get(), *path);
  } catch (const RecordFailure& failure) {
    sending = " The sending's export failed: " + cp932FromUtf8(failure.what());
  }
  std::string pileup;
  try {
    pileup = exportPileup(db.get(), *path);
  } catch (const RecordFailure& failure) {
    pileup = " The pileup runs' export failed: " + cp932FromUtf8(failure.what());
  }
  return "Exported " + std::to_string(answers) + " answers to " +
         cp932FromUtf8(std::filesystem::path(*path).filename().string()) + "." + callsigns + sending + pileup;
}

// The cram button: the language of the figures, "6:CRAM LESSON", and the
// letters typed into the main window for the lesson's letter entry to read.
void startCram(int language, const std::string& keys) {
  settings.language = static_cast<std::int16_t>(language);
  KYOUKA_ON(kMain);
  platform::closeProgressWindow();
  platform::typeKeys(keys);
}

// Closes the window however the handler ends (the main window closed while
// it waits, a failure).
struct WindowCloser {
  ~WindowCloser() {
    if (platform::progressWindowOpen()) platform::closeProgressWindow();
  }
};

}  // namespace

ProgressView progressView(int language, int period, const std::string& status, std::string* cramKeys) {
  ProgressView view;
  view.language = language;
  view.period = period;
  view.status = status;
  cramKeys->clear();
  // A record that is surely not there is empty; one whose folder cannot
  // even be looked into is opened, and says why it cannot be.
  std::error_code unknown;
  if (recorder.path.empty() || (!std::filesystem::exists(recorder.path, unknown) && !unknown)) {
    view.notice = emptyNotice(language, period);
    view.course = progressCourse(nullptr, language);
    view.callsigns = progressCallsigns(nullptr, language);
    view.sending = progressSending(nullptr, language);
    view.pileup = progressPileup(nullptr, language);
    return view;
  }
  ProgressFigures figures;
  try {
    RecordDb db = openRecord(recorder.path);
    figures = progressFigures(db.get(), language, static_cast<Period>(period), recordDateText(platform::localNow()));
    view.exportEnabled = answerCount(db.get()) > 0;
    view.course = progressCourse(db.get(), language);
    view.callsigns = progressCallsigns(db.get(), language);
    view.sending = progressSending(db.get(), language);
    view.pileup = progressPileup(db.get(), language);
    view.exportEnabled = view.exportEnabled || !view.callsigns.best.empty() || !view.sending.days.empty() ||
                         !view.pileup.best.empty();
  } catch (const RecordFailure& failure) {
    view.notice = failureNotice(failure);
    return view;
  }
  view.answers = figures.answers;
  if (figures.answers == 0) {
    view.notice = emptyNotice(language, period);
    return view;
  }
  for (const CharacterFigures& c : figures.characters)
    view.characters.push_back({shownKey(c.character, language), c.answers, c.right, c.medianReactionMs});
  for (const Confusion& c : figures.confusions)
    view.confusions.push_back({shownKey(c.heard, language), shownKey(c.typed, language), c.count});
  for (const DayFigures& d : figures.days)
    if (const std::optional<platform::ProgressDayRow> row = dayRow(d)) view.days.push_back(*row);

  *cramKeys = weakestCharacters(figures, kMostCramLetters);
  for (char c : *cramKeys) view.cramLetters += shownKey(static_cast<std::uint8_t>(c), language);
  view.cramEnabled = !cramKeys->empty() && !lesson.inLesson;
  if (lesson.inLesson)
    view.cramNote = "Leave the lesson under way to cram these.";
  else if (!cramKeys->empty())
    view.cramNote = "Starts \"6:CRAM LESSON\" with these entered.";
  return view;
}

void PROGRESS_ON(platform::WindowId) {
  int language = settings.language;
  int period = platform::periodAll;
  std::string status;
  const WindowCloser closer;
  for (;;) {
    std::string cramKeys;
    const ProgressView view = progressView(language, period, status, &cramKeys);
    platform::showProgressWindow(view);
    std::optional<platform::ProgressRequest> request;
    waitUntil([&request] { return (request = platform::takeProgressRequest()).has_value(); });
    switch (request->action) {
      case ProgressAction::Close:
        return;
      case ProgressAction::Choose:
        language = request->language == 2 ? 2 : 1;
        period = request->period >= platform::periodToday && request->period <= platform::periodAll ? request->period
                                                                                                   : platform::periodAll;
        status.clear();
        break;
      case ProgressAction::Export:
        status = exportRecord();
        break;
      case ProgressAction::SetGate:
        if (!view.course.gateEditable) {
          platform::beep();
          break;
        }
        status = setGateFromProgress(language, request->accuracyPercent, request->reactionLimitMs);
        break;
      case ProgressAction::SetSendGate:
        if (!view.sending.gateEditable) {
          platform::beep();
          break;
        }
        try {
          RecordDb db = openRecord(recorder.path);
          status = setSendGateFromProgress(db.get(), language, request->accuracyPercent, request->spreadLimitPercent);
        } catch (const RecordFailure& failure) {
          status = "The sending gate could not be kept: " + cp932FromUtf8(failure.what());
        }
        break;
      case ProgressAction::Cram:
        if (view.cramEnabled && !lesson.inLesson) {
          startCram(language, cramKeys);
          return;
        }
        platform::beep();
        break;
    }
  }
}

}  // namespace kl
