// The shell's own command handlers.
#pragma once

#include "platform/window.h"

namespace kl {

void bindShellHandlers();

void BUTTON2_ON(platform::WindowId source);

}  // namespace kl
