// SPDX-License-Identifier: GPL-3.0-or-later
// The KEY dialog: the key's settings as a form (dialogs.h's fields), and
// under them a try area to key on, which sounds the sidetone and shows the
// live decode, so that a key can be checked before any drill.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seams/dialogs.h"
#include "seams/key_input.h"

namespace kl::platform {

// What the try area shows (CP932).
struct KeyTryView {
  std::string decoded;      // the live decode
  std::string openPattern;  // the marks of the character being keyed (".-")
  std::string speed;        // "100 letters/min (20 WPM)", "" before the decoder has settled
  std::string status;       // an input's news ("The MIDI port went away ..."), "" none
  std::optional<std::int64_t> refreshAtUs;  // ask again at this time [monotonicUs] even if nothing is keyed
};

// The core's side of the try area; every call on the program thread while
// the dialog is open.
struct KeyTry {
  // A form field changed: the try area keys with the dialog's values from now.
  void (*valuesChanged)(const std::vector<int>& values, void* user) = nullptr;
  // A key or button of the sending area moved, at `atUs` (the event's own
  // time [monotonicUs]); a key's auto-repeat never comes here.
  void (*sendingKey)(SendingKey key, bool down, std::int64_t atUs, void* user) = nullptr;
  // What to show now; asked after every sendingKey, after every wake (a
  // mark ended, an input's news) and at refreshAtUs.
  KeyTryView (*view)(void* user) = nullptr;
  // The try area's Clear button.
  void (*clear)(void* user) = nullptr;
  // The dialog has closed (OK or not): stop listening.
  void (*closed)(void* user) = nullptr;
  void* user = nullptr;
};

// The fields' values on OK, as formDialog; nothing on Cancel, Esc or the
// close box. The try area is keyboard-worked too: Tab reaches it, and while
// it has the focus the key's keys key rather than move the focus.
std::optional<std::vector<int>> keyDialog(WindowId owner, const FormRequest& request, const KeyTry& tryArea);

}  // namespace kl::platform
