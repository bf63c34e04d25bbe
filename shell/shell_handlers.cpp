#include "shell/shell_handlers.h"

#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/window.h"

namespace kl {

// QUIT, until the settings file takes it over: ends the program.
void BUTTON2_ON(platform::WindowId) { endProgram(0); }

void bindShellHandlers() {
  bindHandler("BUTTON2_ON", BUTTON2_ON);
}

}  // namespace kl
