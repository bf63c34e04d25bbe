// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/check_handlers.h"

#include "runtime/runtime.h"

namespace kl {

void CHECK1_ON(platform::WindowId) {}
void CHECK2_ON(platform::WindowId) {}
void CHECK3_ON(platform::WindowId) {}

}  // namespace kl
