// SPDX-License-Identifier: GPL-3.0-or-later
// The key's own settings file, "key.ini", beside cond.ini.
#pragma once

#include <string>

#include "morse/key_settings.h"
#include "seams/files.h"

namespace kl {

// Reads the file, as cond.ini is read: a missing file gives the defaults
// without a note; a file that cannot be read, or a value that cannot be
// used, gives the defaults for what could not be used and one note (CP932)
// in `note`; only its first 64 KiB are read.
KeySettings readKeyFile(std::string* note);

// The settings, and the note, of what reading the file gave.
KeySettings keySettingsOfFile(const platform::FileRead& file, std::string* note);

// Replaces the file atomically: the old one stays whole until the new one is
// complete. False, with the system's reason (CP932) in `reason`.
bool writeKeyFile(const KeySettings& settings, std::string* reason);

}  // namespace kl
