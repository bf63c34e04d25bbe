// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file "para.ini": the tempo and the tone note between runs, two
// text lines in the working folder, each a blank (or a minus sign), the number,
// a blank and CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kl {

inline constexpr const char* settingsFileName = "para.ini";

struct StoredSettings {
  std::int16_t tempo = 0;     // 0: none stored, the default applies
  std::int16_t toneNote = 0;  // 0: none stored, the default applies
};

// The two values of the file's bytes. Each is read as text (leading blanks
// skipped, up to the next comma or line end), then its leading number is
// taken, rounded halves away from zero. A missing value, one that is not a
// number or does not fit 16 bits, and a tone note above the highest note all
// read as 0, so that the default applies.
StoredSettings parseSettings(std::string_view bytes);

// The file's bytes for two values: " 140 " CR LF " 33 " CR LF.
std::string settingsText(std::int16_t tempo, std::int16_t toneNote);

// Reads the settings file; a file that is missing or cannot be read gives 0
// and 0, without a message.
StoredSettings readSettingsFile();

// Replaces the settings file with the two values, atomically: the old file
// stays whole until the new one is complete. False, with the system's reason
// (CP932) in `reason`, when it cannot be written.
bool writeSettingsFile(std::int16_t tempo, std::int16_t toneNote, std::string* reason);

}  // namespace kl
