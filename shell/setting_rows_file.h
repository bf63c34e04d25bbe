// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file of a table's rows (cond.ini, key.ini): read whatever it
// holds, with one note for what could not be used, and replaced whole.
#pragma once

#include <span>
#include <string>

#include "morse/setting_fields.h"
#include "seams/files.h"

namespace kl {

// The file's name, and how its note names what it holds ("the conditions").
struct SettingsFileName {
  const char* name;
  const char* whose;
};

// Reads the file. A missing file gives the defaults without a note; a file
// that cannot be read, or a value that cannot be used, gives the defaults
// for what could not be used and one note (CP932) in `note`. Only the first
// 64 KiB are read: of a longer file, the line cut there is left out with the
// rest, and the note says so.
template <class S>
S readSettingRowsFile(std::span<const SettingField<S>> rows, SettingsFileName file, std::string* note);
// The settings, and the note, of what reading the file gave.
template <class S>
S settingsOfRowsFile(std::span<const SettingField<S>> rows, SettingsFileName file, const platform::FileRead& read,
                     std::string* note);

// Replaces the file atomically with `text`: the old one stays whole until the
// new one is complete. False, with the system's reason (CP932) in `reason`.
bool replaceSettingRowsFile(const char* name, const std::string& text, std::string* reason);

}  // namespace kl
