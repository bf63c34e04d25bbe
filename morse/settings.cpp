// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/settings.h"

#include "morse/conditions.h"

namespace kl {

Settings settings;
Conditions conditions;

void resetSettings() {
  settings = Settings{};
  conditions = Conditions{};
}

}  // namespace kl
