#include "shell/shell_handlers.h"

#include "runtime/runtime.h"
#include "runtime/text.h"
#include "platform/window.h"

namespace kl {

void bindShellHandlers() {
  bindHandler("BUTTON2_ON", BUTTON2_ON);
}

}  // namespace kl
