#include "shell/shell_handlers.h"

#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/window.h"

namespace kl {

// START, until the playback driver takes it over: shows that it runs and
// holds for two seconds while the window stays alive.
void BUTTON1_ON(platform::WindowId) {
  platform::setText("Text10", " START");
  pauseSteps(200);
  platform::setText("Text10", " ");
}

void bindShellHandlers() {
  bindHandler("BUTTON1_ON", BUTTON1_ON);
  bindHandler("BUTTON2_ON", BUTTON2_ON);
}

}  // namespace kl
