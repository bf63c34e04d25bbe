// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions' own settings file, "cond.ini", beside para.ini.
#pragma once

#include <string>

#include "morse/conditions.h"
#include "platform/files.h"

namespace kl {

// Reads the file. A missing file gives the defaults without a note; a file
// that cannot be read, or a value that cannot be used, gives the defaults
// for what could not be used and one note (CP932) in `note`. Only the first
// 64 KiB are read: of a longer file, the line cut there is left out with the
// rest, and the note says so.
Conditions readConditionsFile(std::string* note);

// The conditions, and the note, of what reading the file gave (the reading
// apart, for the fuzz target).
Conditions conditionsOfFile(const platform::FileRead& file, std::string* note);

// Replaces the file atomically: the old one stays whole until the new one is
// complete. False, with the system's reason (CP932) in `reason`.
bool writeConditionsFile(const Conditions& conditions, std::string* reason);

}  // namespace kl
