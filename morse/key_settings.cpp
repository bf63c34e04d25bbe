// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/key_settings.h"

namespace kl {

KeySettings keySettings;

}  // namespace kl
