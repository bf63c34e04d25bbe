// SPDX-License-Identifier: GPL-3.0-or-later
// The KEY dialog's try area: its callbacks over the key session, so that
// keying there sounds the sidetone with the dialog's input and keyer and
// shows what is read.
#pragma once

#include "morse/key_settings.h"
#include "seams/dialogs.h"
#include "seams/key_dialog.h"

namespace kl {

// What the callbacks need of the dialog: its request (whose choices name a
// device the values choose) and the settings it opened on.
struct KeyTryContext {
  const platform::FormRequest* request = nullptr;
  KeySettings opened;
};

// Listens with `settings` in the window's language at its tone: when the
// dialog opens, and again whenever one of its values changes.
void startKeyTry(const KeySettings& settings);

// The callbacks, each taking `context` as its user pointer; `context` must
// outlive the dialog. valuesChanged listens with the dialog's values,
// sendingKey hands the key on, view says what has been read, clear starts
// the decode afresh and closed stops listening.
platform::KeyTry keyTryArea(KeyTryContext& context);

// What the try area shows now: the session brought up to this moment first.
platform::KeyTryView keyTryView();

}  // namespace kl
