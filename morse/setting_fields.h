// SPDX-License-Identifier: GPL-3.0-or-later
// A table of settings: one row per setting of a settings struct, read alike
// by its settings file and its dialog (and, for the conditions,
// keylark-export's command line), so that a new setting is one row. The
// conditions (condition_fields.h) and the key (key_fields.h) are two such
// tables; what a row is, how its value is read from and written to the
// struct and to text, and how a file of "key=value" lines is read and
// written, is said once here for both.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// How a setting is off, if it can be.
enum class SettingOff {
  None,         // every value is heard
  AtLowest,     // its lowest value (0) is off, written as the number
  BelowLowest,  // "off" is a value of its own one step below the range, written as `offText`
};

template <class Settings>
struct SettingField {
  using Off = SettingOff;

  const char* key;                   // in the file
  int Settings::*number = nullptr;   // the member a number, or the index of a word, is kept in
  bool Settings::*on = nullptr;      // the member that says the setting is on (BelowLowest) or which of
                                     // two words is chosen; nullptr when `number` alone holds it
  int lowest = 0, highest = 0;       // the range of a number, in the member's unit
  Off off = Off::None;
  const char* offText = "";                 // shown (and for BelowLowest written) when off; "" none.
                                            // Of a text: what the dialog shows for "", which is then allowed
  std::span<const int> values = {};         // a choice of these numbers (the filter widths); empty for a range
  std::span<const char* const> words = {};  // a choice of these words, the index being `on` or `number`
  const char* unit = "";                    // shown after a number (" dB")
  bool upToCharacterSpeed = false;          // the dialog stops at the character speed, not at `highest`

  // The dialog.
  const char* caption = "";      // with its mnemonic; also what a screen reader says
  const char* description = "";  // what a screen reader adds

  // keylark-export's command line; "" when the setting is not on it. Rows
  // side by side may share one option, which then takes their values in
  // their order, separated by commas ("--qsb DEPTH,PERIOD").
  const char* option = "";    // "--snr"
  const char* typeName = "";  // the value's name in the help ("DB")
  const char* what = "";      // the unit its range is given in ("decibels", "a filter width")
  const char* partName = "";  // of a row sharing its option: the part's name in a range message ("a depth")
  const char* help = "";      // "{range}" and "{default}" are filled in from the row

  // A number kept in tenths and written with its decimal ("3.0").
  bool tenths = false;
  // A text kept as it is (a device's name): the member, and what the dialog
  // offers besides the one kept, the choices there are now.
  std::string Settings::*text = nullptr;
  std::vector<std::string> (*present)() = nullptr;
};

// A setting's value as the dialog holds it: a number (one below `lowest`
// when BelowLowest and off), or the index of a choice. Not for a text's row.
template <class S> int lowestFieldValue(const SettingField<S>& field);
template <class S> int highestFieldValue(const SettingField<S>& field);
// The lowest value the command line takes: an option turns its setting on.
template <class S> int lowestOnValue(const SettingField<S>& field);
template <class S> int fieldValue(const SettingField<S>& field, const S& settings);
template <class S> void setFieldValue(const SettingField<S>& field, S& settings, int value);

// The value of a file's text for the setting, or nothing when it is not one.
template <class S> std::optional<int> fieldValueOfText(const SettingField<S>& field, std::string_view text);
// The text the file keeps for a value.
template <class S> std::string fieldText(const SettingField<S>& field, int value);
// "250, 500 or 2400", or "-10 to 30": the values the command line takes.
template <class S> std::string fieldRangeText(const SettingField<S>& field);

// Any row, a text's too: the setting from the file's text (false, and
// nothing changed, when the text is not one of its values), and the text the
// file keeps for it.
template <class S> bool setFieldOfText(const SettingField<S>& field, S& settings, std::string_view text);
template <class S> std::string fieldTextOf(const SettingField<S>& field, const S& settings);

// A text the file can keep: printable bytes (CP932's included), not too long.
inline constexpr std::size_t kMostSettingTextBytes = 200;

// --- a file of the rows' settings ------------------------------------------------------
// Readable text, one "key=value" line a row, in the rows' order. Reading,
// a missing key keeps its default; an unknown key (of a later edition) is
// ignored; blank lines and "#" comments are skipped; a value that is not
// one of its row's, or a line that is no "key=value", reads as the default
// and the first such line is kept (its first 60 bytes) in `unusable`.
template <class S>
struct SettingsRead {
  S settings{};
  std::string unusable;  // "" none
};
template <class S> SettingsRead<S> parseSettings(std::span<const SettingField<S>> rows, const std::string& bytes);
template <class S> std::string settingsText(std::span<const SettingField<S>> rows, const S& settings);

}  // namespace kl
