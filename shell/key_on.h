// SPDX-License-Identifier: GPL-3.0-or-later
// MENU > OPTION > KEY: the key's input, its keyer and their settings, with a
// try area to key on.
#pragma once

#include <vector>

#include "morse/key_settings.h"
#include "seams/dialogs.h"
#include "seams/window.h"

namespace kl {

// The KEY dialog over the settings in force, its try area keying with the
// dialog's values while it is open. OK puts the values in force and
// replaces key.ini with them; when the file cannot be written, a box says
// why and the values hold until the end. Cancel changes nothing.
void KEY_ON(platform::WindowId source);

// The dialog's request over `current` (the devices there are now among its
// choices), and the settings of its answer (`values` in the request's field
// order, a device chosen by its text in the request).
platform::FormRequest keyRequest(const KeySettings& current);
KeySettings keySettingsOfAnswer(const KeySettings& current, const platform::FormRequest& request,
                                const std::vector<int>& values);

}  // namespace kl
