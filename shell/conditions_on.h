// SPDX-License-Identifier: GPL-3.0-or-later
// MENU > OPTION > CONDITIONS: how the code sounds beyond speed and tone.
#pragma once

#include <vector>

#include "morse/conditions.h"
#include "seams/dialogs.h"
#include "seams/window.h"

namespace kl {

// The conditions' dialog over the conditions in force. OK puts its values in
// force for the next play and replaces cond.ini with them; when the file
// cannot be written, a box says why and the values hold until the end.
void COND_ON(platform::WindowId source);

// The dialog's request over `current` at the character speed of `tempo`, and
// the conditions of its answer (`values` in the request's field order).
platform::FormRequest conditionsRequest(const Conditions& current, int tempo);
Conditions conditionsOfAnswer(const Conditions& current, int tempo, const std::vector<int>& values);

}  // namespace kl
