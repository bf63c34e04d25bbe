// SPDX-License-Identifier: GPL-3.0-or-later
// The key's settings as a table of settings (setting_fields.h): one row per
// setting, read alike by key.ini and the KEY dialog, so that a new setting is
// one row.
#pragma once

#include <span>
#include <string>

#include "morse/key_settings.h"
#include "morse/setting_fields.h"

namespace kl {

using KeyField = SettingField<KeySettings>;

// The settings in the file's order, which is also the dialog's Tab order.
std::span<const KeyField> keyFields();

// Ranges.
constexpr int kLowestKeyLpm = 25, kHighestKeyLpm = 250;        // [letters/min] 5 to 50 WPM
constexpr int kLowestWeightTenths = 25, kHighestWeightTenths = 45;  // dah : dit x 10
constexpr int kHighestMidiNote = 127;

// --- the settings file "key.ini" ---------------------------------------------------------
// Readable text, one "key=value" line each, in the working folder beside
// cond.ini:
//   input=keyboard   keyer=straight   lpm=100   weight=3.0
//   keyboard_paddles=Left and Right Ctrl   swap_paddles=no
//   midi_port=       midi_dit_note=61  midi_dah_note=62  midi_mode_message=no
//   serial_device=/dev/ttyUSB0   serial_dit_line=CTS   serial_dah_line=DSR
inline constexpr const char* keyFileName = "key.ini";

using KeySettingsRead = SettingsRead<KeySettings>;
// As cond.ini's: a missing key keeps its default, an unknown one is ignored,
// a value that cannot be used reads as its default and is kept in `unusable`.
KeySettingsRead parseKeySettings(const std::string& bytes);
std::string keySettingsText(const KeySettings& settings);

// "100 letters/min (20 WPM)": a speed as the key's dialog says it.
std::string keySpeedText(int lettersPerMinute);

}  // namespace kl
