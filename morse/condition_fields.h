// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions as a table of settings: one row per setting, read alike by
// the settings file, the CONDITIONS dialog and keylark-export's command line,
// so that a new setting is one row.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "morse/conditions.h"

namespace kl {

struct ConditionField {
  // How a setting is off, if it can be.
  enum class Off {
    None,         // every value is heard
    AtLowest,     // its lowest value (0) is off, written as the number
    BelowLowest,  // "off" is a value of its own one step below the range, written as `offText`
  };

  const char* key;                    // in cond.ini
  int Conditions::*number = nullptr;  // the member a number is kept in; nullptr for a choice of words
  bool Conditions::*on = nullptr;     // the member that says the setting is on (BelowLowest) or which word
                                      // is chosen; nullptr when `number` alone holds it
  int lowest = 0, highest = 0;        // the range of a number, in the member's unit
  Off off = Off::None;
  const char* offText = "";                 // shown (and for BelowLowest written) when off; "" none
  std::span<const int> values = {};         // a choice of these numbers (the filter widths); empty for a range
  std::span<const char* const> words = {};  // a choice of these words, the index being `on`; empty otherwise
  const char* unit = "";                    // shown after a number (" dB")
  bool upToCharacterSpeed = false;          // the dialog stops at the character speed, not at `highest`

  // The CONDITIONS dialog.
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
};

// The settings in the file's order, which is also the dialog's Tab order and
// the command line's.
std::span<const ConditionField> conditionFields();

// A setting's value as the dialog holds it: a number (one below `lowest`
// when BelowLowest and off), or the index of a choice.
int lowestFieldValue(const ConditionField& field);
int highestFieldValue(const ConditionField& field);
// The lowest value the command line takes: an option turns its setting on.
int lowestOnValue(const ConditionField& field);
int fieldValue(const ConditionField& field, const Conditions& conditions);
void setFieldValue(const ConditionField& field, Conditions& conditions, int value);

// The value of a file's text for the setting, or nothing when it is not one.
std::optional<int> fieldValueOfText(const ConditionField& field, std::string_view text);
// The text the file keeps for a value.
std::string fieldText(const ConditionField& field, int value);
// "250, 500 or 2400", or "-10 to 30": the values the command line takes.
std::string fieldRangeText(const ConditionField& field);

}  // namespace kl
