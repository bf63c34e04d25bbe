#include "shell/program.h"

#include <cstdio>
#include <exception>
#include <source_location>

#include "lessons/main_loop.h"
#include "lessons/lesson_state.h"
#include "morse/morse_handlers.h"
#include "morse/conditions.h"
#include "morse/settings.h"
#include "morse/speed_tone.h"
#include "platform/app.h"
#include "platform/dialogs.h"
#include "runtime/basic.h"
#include "runtime/runtime.h"
#include "platform/window.h"
#include "record/recorder.h"
#include "sentences/dataload.h"
#include "sentences/sentence_handlers.h"
#include "shell/check_handlers.h"
#include "shell/error_report.h"
#include "shell/help_about.h"
#include "shell/language_handlers.h"
#include "shell/layout.h"
#include "shell/progress_on.h"
#include "shell/conditions_file.h"
#include "shell/settings_file.h"
#include "shell/shell_handlers.h"
#include "shell/shell_state.h"

namespace kl {
namespace {

using platform::WindowId;

// The controls start-up binds by name; a layout without one of them cannot
// run the program.
constexpr const char* kBoundControls[] = {
    "Button1", "Button2", "Button3", "Button4", "Button5", "Button6", "Button7", "Button8", "Button9",
    "Text1",   "Text2",   "Text3",   "Text4",   "Text5",   "Text6",   "Text7",   "Text8",   "Text9",
    "Text10",  "Edit1",   "Edit2",   "Radio1",  "Radio2",  "Radio3",  "Radio4",  "Check1",  "Check2",
    "Check3",
};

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

// A bound handler, called as a step of start-up (not as a command).
void call(const char* handlerName) {
  Handler handler = findHandler(handlerName);
  if (!handler) fail(errInternal, std::string("no handler ") + handlerName);
  handler(WindowId::MainForm);
}

}  // namespace

void bindAllHandlers() {
  bindShellHandlers();
  bindLanguageHandlers();
  bindCheckHandlers();
  bindHelpHandlers();
  bindSentenceHandlers();
  bindMorseHandlers();
  bindLessonHandlers();
  bindProgressHandlers();
}

void startUp() {
  setErrorHandler(ERRORREPORT);
  // 1. The main window, hidden, with its menu.
  step([] { platform::createMainWindow(mainFormLayout(), formMenu()); });
  // 2. Every control by name, and every handler.
  step([] {
    for (const char* name : kBoundControls)
      if (!platform::controlExists(WindowId::MainForm, name)) fail(errNoSuchControl, std::string("no control ") + name);
    bindAllHandlers();
  });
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
  // 7. The window, maximized; from here on commands may run between steps.
  step([] {
    platform::showMaximized(WindowId::MainForm);
    shell.windowShown = true;
  });
  if (!conditionsNote.empty())
    step([&conditionsNote] { platform::messageBox(WindowId::MainForm, "CONDITIONS", conditionsNote, 0, 3); });
  // 8. Speed and tone shown and handed to the sound device.
  step([] {
    SPEED();
    TONE();
  });
  // 9. Mode 1, AUTO, ENGLISH.
  step([] {
    call("LTXT_ON");
    call("AUT_ON");
    call("ENG_ON");
  });
  // 10. 26ltrs checked.
  step([] { platform::setChecked("Check1", true); });
  // 11. Text10's size, which the main loop restores.
  step([] { lesson.savedFontSize = toInt16(platform::fontSize("Text10")); });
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
  platform::stopPlatform();
  return exitCode;
}

}  // namespace kl
