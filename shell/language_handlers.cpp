// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/language_handlers.h"

#include "morse/settings.h"
#include "runtime/runtime.h"

namespace kl {

void ENG_ON(platform::WindowId) { settings.language = 1; }

void JAP_ON(platform::WindowId) { settings.language = 2; }

}  // namespace kl
