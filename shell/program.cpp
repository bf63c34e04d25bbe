#include "shell/program.h"

#include <cstdio>

#include "lessons/main_loop.h"
#include "morse/morse_handlers.h"
#include "morse/speed_tone.h"
#include "platform/app.h"
#include "platform/runtime.h"
#include "platform/window.h"
#include "sentences/dataload.h"
#include "sentences/sentence_handlers.h"
#include "shell/check_handlers.h"
#include "shell/error_report.h"
#include "shell/language_handlers.h"
#include "shell/layout.h"
#include "shell/shell_handlers.h"

namespace kl {

void bindAllHandlers() {
  bindShellHandlers();
  bindLanguageHandlers();
  bindCheckHandlers();
  bindSentenceHandlers();
  bindMorseHandlers();
  bindLessonHandlers();
}

void startUp() {
  platform::createMainWindow(mainFormLayout(), formMenu());
  bindAllHandlers();
  setErrorHandler(ERRORREPORT);
  DATALOAD();
  platform::showMaximized(platform::WindowId::MainForm);
  SPEED();
  TONE();
}

void mainFlow() { MAINLOOP(); }

int programMain(int argc, char** argv) {
  platform::startPlatform(argc, argv);
  int exitCode = 0;
  try {
    startUp();
    mainFlow();
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  } catch (const RunError& failure) {
    std::fprintf(stderr, "keylark: failure during start-up: ERR=%d ERL=%d %s\n", failure.number, failure.location,
                 failure.detail.c_str());
    exitCode = 1;
  }
  platform::stopPlatform();
  return exitCode;
}

}  // namespace kl
