// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/program.h"

#include <cstdio>
#include <exception>
#include <source_location>

#include "lessons/main_loop.h"
#include "lessons/lesson_state.h"
#include "morse/conditions.h"
#include "morse/key_settings.h"
#include "morse/settings.h"
#include "morse/speed_tone.h"
#include "seams/app.h"
#include "seams/dialogs.h"
#include "runtime/basic.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "seams/window.h"
#include "record/recorder.h"
#include "sentences/dataload.h"
#include "shell/error_report.h"
#include "shell/language_handlers.h"
#include "shell/layout.h"
#include "shell/conditions_file.h"
#include "shell/key_file.h"
#include "shell/settings_file.h"
#include "shell/shell_state.h"

namespace kl {
namespace {

using platform::Control;
using platform::WindowId;

// One step of start-up. A failure, a library exception included, goes to the
// error report: it ends the program, or it returns and start-up goes on with
// its next step. Once the window is shown, a waiting command runs after it.
template <class Body>
void step(Body&& body, std::source_location where = std::source_location::current()) {
  try {
    runStep(std::forward<Body>(body), where);
  } catch (const RunError& failure) {
    reportFailure(failure);
  }
  if (shell.windowShown) letCommandsRun();
}

}  // namespace

void startUp() {
  setErrorHandler(ERRORREPORT);
  // 1. The main window, hidden, with its menu.
  step([] { platform::createMainWindow(mainFormLayout(), formMenu()); });
  // 2. Every control and every handler: bound by the layout and menu tables
  // themselves (shell/layout.cpp), so there is nothing left to look up.
  // 3. The box texts and the typing lessons' prompt; 4. every setting at its
  // start value (tempo 140, tone note 33, ENGLISH, letters ratio 10, mode 1,
  // AUTO, spacing 5).
  step([] {
    setShellTexts();
    resetSettings();
    resetLessonState();
  });
  // 5. The built-in sentences.
  step([] { DATALOAD(); });
  // 6. The settings file. Whatever happens while it is read, start-up goes
  // on with both values 0, which step 8 turns into the defaults.
  settings.tempo = 0;
  settings.toneNote = 0;
  shell.openingSettingsFile = true;
  step([] {
    const StoredSettings stored = readSettingsFile();
    settings.tempo = stored.tempo;
    settings.toneNote = stored.toneNote;
  });
  shell.openingSettingsFile = false;
  // The conditions' own file: whatever is wrong with it, start-up goes on
  // with the defaults for what could not be used, and says so once.
  std::string conditionsNote;
  step([&conditionsNote] { conditions = readConditionsFile(&conditionsNote); });
  // The key's, likewise.
  std::string keyNote;
  step([&keyNote] { keySettings = readKeyFile(&keyNote); });
  // 7. The window, maximized; from here on commands may run between steps.
  step([] {
    platform::showMaximized(WindowId::MainForm);
    shell.windowShown = true;
  });
  if (!conditionsNote.empty())
    step([&conditionsNote] { platform::messageBox(WindowId::MainForm, "CONDITIONS", conditionsNote, 0, 3); });
  if (!keyNote.empty()) step([&keyNote] { platform::messageBox(WindowId::MainForm, "KEY", keyNote, 0, 3); });
  // Answers an earlier run could not write wait beside the record: they go
  // in before this run's (once the window is shown, which owns any box).
  step([] {
    if (const std::string note = replayAnswerJournal(); !note.empty())
      platform::messageBox(WindowId::MainForm, sj("Practice record"), cp932FromUtf8(note), 0, 2);
  });
  // 8. Speed and tone shown and handed to the sound device.
  step([] {
    SPEED();
    TONE();
  });
  // 9. Mode 1, AUTO, ENGLISH.
  step([] {
    LTXT_ON(WindowId::MainForm);
    AUT_ON(WindowId::MainForm);
    ENG_ON(WindowId::MainForm);
  });
  // 10. 26ltrs checked.
  step([] { platform::setChecked(Control::Letters, true); });
  // 11. Text10's size, which the main loop restores.
  step([] { lesson.savedFontSize = toInt16(platform::fontSize(Control::Display)); });
}

void mainFlow() { MAINLOOP(); }

int programMain(int argc, char** argv) {
  platform::startPlatform(argc, argv);
  recorder.path = kRecordFileName;  // the practice record, in the working folder
  int exitCode = 0;
  try {
    startUp();
    mainFlow();
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  } catch (const RunError& failure) {
    // Only when the report itself could not be shown.
    std::fprintf(stderr, "keylark: ERR=%d ERL=%d %s\n", failure.number, failure.location, failure.detail.c_str());
    exitCode = 1;
  } catch (const std::exception& exception) {
    std::fprintf(stderr, "keylark: %s\n", exception.what());
    exitCode = 1;
  }
  // However the program ended (QUIT, the close box, a failure): answers
  // kept while another program held the record get one last try, and wait
  // in the journal beside it for the next start if that fails too.
  if (const KeptAnswers kept = keepUnwrittenAnswers(); kept.lost > 0)
    std::fprintf(stderr, "keylark: %s\n", keptAnswersNote(kept).c_str());
  platform::stopPlatform();
  return exitCode;
}

}  // namespace kl
