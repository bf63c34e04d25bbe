// SPDX-License-Identifier: GPL-3.0-or-later
// How a settings row's value is read from and written to its struct and to
// text, and the file of the rows' lines; made for the conditions and the key.
#include "morse/setting_fields.h"

#include <algorithm>
#include <cstdlib>

#include "morse/conditions.h"
#include "morse/key_settings.h"

namespace kl {
namespace {

// The whole of the text must be a decimal number: strtol stops at the first character it cannot
// use, and an end short of the text's refuses "12x" or a lone "-". Six characters at most keep the
// value to 999999, so that the tenths made from it still fit an int.
std::optional<int> wholeNumber(std::string_view text) {
  std::string s(text);
  if (s.empty() || s.size() > 6) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(s.c_str(), &end, 10);
  if (end != s.c_str() + s.size()) return std::nullopt;
  return static_cast<int>(value);
}

// "3.0", "3.5" or "3" as tenths: 30, 35, 30.
std::optional<int> tenthsNumber(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) {
    const std::optional<int> whole = wholeNumber(text);
    return whole ? std::optional<int>(*whole * 10) : std::nullopt;
  }
  const std::string_view tenth = text.substr(point + 1);
  // Exactly one digit must follow the point, so "3.", "3.55" and ".5" are refused. A minus sign is
  // refused too, since the tenth is added to the whole part: "-1.5" would come out as -10 + 5 =
  // -5.
  if (point == 0 || text.front() == '-' || tenth.size() != 1 || tenth.front() < '0' || tenth.front() > '9')
    return std::nullopt;
  const std::optional<int> whole = wholeNumber(text.substr(0, point));
  return whole ? std::optional<int>(*whole * 10 + (tenth.front() - '0')) : std::nullopt;
}

template <class S>
std::optional<int> numberOfText(const SettingField<S>& f, std::string_view text) {
  return f.tenths ? tenthsNumber(text) : wholeNumber(text);
}

// The reverse of numberOfText: in a tenths row 35 is written "3.5" and 30 "3.0", which read back
// as the same numbers.
template <class S>
std::string textOfNumber(const SettingField<S>& f, int n) {
  if (!f.tenths || n < 0) return std::to_string(n);
  return std::to_string(n / 10) + "." + std::to_string(n % 10);
}

// The value of such a row, as the functions below pass it around, is a position in its list
// counted from 0, not the number kept in the struct.
template <class S>
bool isChoice(const SettingField<S>& f) {
  return !f.values.empty() || !f.words.empty();
}

// A control character, a line break above all, would spoil the one-line form of the file. The cast
// lets bytes above 0x7F through where char is signed, so UTF-8 names are kept.
bool keepableText(std::string_view text) {
  if (text.size() > kMostSettingTextBytes) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F; });
}

// The carriage return is dropped at the end, so a file with CRLF line ends reads the same.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Sets one setting from its text; false when the text is not usable there.
template <class S>
bool setField(std::span<const SettingField<S>> rows, S& settings, std::string_view key, std::string_view text) {
  for (const SettingField<S>& field : rows)
    if (key == field.key) return setFieldOfText(field, settings, text);
  return true;  // a key of a later edition: ignored
}

}  // namespace

template <class S>
int lowestFieldValue(const SettingField<S>& f) {
  if (isChoice(f)) return 0;
  // Off has a value of its own one step under the range: a row from 25 up gives 24 here.
  return f.off == SettingOff::BelowLowest ? f.lowest - 1 : f.lowest;
}

template <class S>
int highestFieldValue(const SettingField<S>& f) {
  if (!f.values.empty()) return static_cast<int>(f.values.size()) - 1;
  if (!f.words.empty()) return static_cast<int>(f.words.size()) - 1;
  return f.highest;
}

// Where off is the lowest number itself, the first value that means on is one above it; under
// BelowLowest the lowest number is already on.
template <class S>
int lowestOnValue(const SettingField<S>& f) {
  if (isChoice(f)) return 0;
  return f.off == SettingOff::AtLowest ? f.lowest + 1 : f.lowest;
}

template <class S>
int fieldValue(const SettingField<S>& f, const S& c) {
  if (!f.words.empty()) {
    if (f.on) return c.*f.on ? 1 : 0;
    return std::clamp(c.*f.number, 0, highestFieldValue(f));
  }
  const int n = c.*f.number;
  if (!f.values.empty()) {
    // A value not among the choices (never read from the file) shows as the highest.
    const auto at = std::find(f.values.begin(), f.values.end(), n);
    return at == f.values.end() ? highestFieldValue(f) : static_cast<int>(at - f.values.begin());
  }
  // Without a bool of its own such a row keeps off as 0 in the struct, so 0 cannot also serve as
  // one of its on values.
  if (f.off == SettingOff::BelowLowest && (f.on ? !(c.*f.on) : n == 0)) return f.lowest - 1;
  return n;
}

// The reverse of fieldValue. A position in a list is clamped, but a plain number is stored as
// given, so the caller must keep it within the row's range.
template <class S>
void setFieldValue(const SettingField<S>& f, S& c, int value) {
  if (!f.words.empty()) {
    if (f.on)
      c.*f.on = value == 1;
    else
      c.*f.number = std::clamp(value, 0, highestFieldValue(f));
    return;
  }
  if (!f.values.empty()) {
    c.*f.number = f.values[static_cast<std::size_t>(std::clamp(value, 0, highestFieldValue(f)))];
    return;
  }
  const bool off = f.off == SettingOff::BelowLowest && value == f.lowest - 1;
  if (f.on) {
    c.*f.on = !off;
    if (!off) c.*f.number = value;  // off keeps the number for when it is on again
  } else {
    c.*f.number = off ? 0 : value;
  }
}

// Gives the same kind of value that setFieldValue takes, or nothing when the text is no choice of
// the row or lies outside its range.
template <class S>
std::optional<int> fieldValueOfText(const SettingField<S>& f, std::string_view text) {
  if (!f.words.empty()) {
    const auto at = std::find(f.words.begin(), f.words.end(), text);
    if (at == f.words.end()) return std::nullopt;
    return static_cast<int>(at - f.words.begin());
  }
  // The off word is compared before the text is read as a number, which would refuse it.
  if (f.off == SettingOff::BelowLowest && text == f.offText) return f.lowest - 1;
  const std::optional<int> n = numberOfText(f, text);
  if (!n) return std::nullopt;
  if (!f.values.empty()) {
    const auto at = std::find(f.values.begin(), f.values.end(), *n);
    if (at == f.values.end()) return std::nullopt;
    return static_cast<int>(at - f.values.begin());
  }
  // Out of range is refused rather than clamped: in a tenths row from 25 to 45, "4.6" gives 46 and
  // is not usable.
  if (*n < f.lowest || *n > f.highest) return std::nullopt;
  return *n;
}

template <class S>
std::string fieldText(const SettingField<S>& f, int value) {
  if (!f.words.empty()) return f.words[static_cast<std::size_t>(std::clamp(value, 0, highestFieldValue(f)))];
  if (!f.values.empty())
    return textOfNumber(f, f.values[static_cast<std::size_t>(std::clamp(value, 0, highestFieldValue(f)))]);
  if (f.off == SettingOff::BelowLowest && value == f.lowest - 1) return f.offText;
  return textOfNumber(f, value);
}

template <class S>
std::string fieldRangeText(const SettingField<S>& f) {
  if (!f.values.empty()) {
    std::string text;
    // The last number is joined with "or", the ones before it with commas: 5, 6 and 7 give "5, 6
    // or 7".
    for (std::size_t i = 0; i < f.values.size(); ++i)
      text += (i == 0 ? "" : i + 1 == f.values.size() ? " or " : ", ") + textOfNumber(f, f.values[i]);
    return text;
  }
  // The range starts at the lowest value that is on, so off is left out of it.
  return textOfNumber(f, lowestOnValue(f)) + " to " + textOfNumber(f, f.highest);
}

// On false the settings are left as they were, which is how an unusable line keeps the default.
template <class S>
bool setFieldOfText(const SettingField<S>& f, S& settings, std::string_view text) {
  if (f.text) {
    // An empty text is taken where the row has an off text to stand for it, and refused elsewhere.
    if (!keepableText(text) || (text.empty() && *f.offText == '\0')) return false;
    settings.*f.text = std::string(text);
    return true;
  }
  const std::optional<int> value = fieldValueOfText(f, text);
  if (!value) return false;
  setFieldValue(f, settings, *value);
  return true;
}

template <class S>
std::string fieldTextOf(const SettingField<S>& f, const S& settings) {
  if (!f.text) return fieldText(f, fieldValue(f, settings));
  // A text that no file line could hold (never read from one) is kept as far as it can be.
  std::string kept = (settings.*f.text).substr(0, kMostSettingTextBytes);
  // Each bad byte is replaced by one other, so the length stays within the limit and keepableText
  // accepts the result.
  for (char& c : kept)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return kept;
}

// Starts from the struct's defaults and sets what the lines give, so a missing key keeps its
// default and the later of two usable lines for one key wins.
template <class S>
SettingsRead<S> parseSettings(std::span<const SettingField<S>> rows, const std::string& bytes) {
  SettingsRead<S> read;
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    // The first equals sign divides the line; further ones belong to the value.
    const std::size_t equals = line.find('=');
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : trimmed(line.substr(equals + 1));
    // setField has to stand before the test of unusable: the other way round, every line after the
    // first bad one would be skipped. The first bad line is the one kept, cut to 60 bytes.
    if ((equals == std::string_view::npos || !setField(rows, read.settings, key, value)) && read.unusable.empty())
      read.unusable = std::string(line.substr(0, 60));
  }
  return read;
}

// Writes a line for every row in the table's order, defaults included, in the form parseSettings
// reads.
template <class S>
std::string settingsText(std::span<const SettingField<S>> rows, const S& settings) {
  std::string text;
  for (const SettingField<S>& field : rows) text += std::string(field.key) + "=" + fieldTextOf(field, settings) + "\n";
  return text;
}

// The templates are defined in this file, so other files can link only to the instances made here.
// A new settings struct needs its own line below, and its full definition included above.
#define KL_SETTING_FIELDS_FOR(S)                                                                         \
  template int lowestFieldValue(const SettingField<S>&);                                                 \
  template int highestFieldValue(const SettingField<S>&);                                                \
  template int lowestOnValue(const SettingField<S>&);                                                    \
  template int fieldValue(const SettingField<S>&, const S&);                                             \
  template void setFieldValue(const SettingField<S>&, S&, int);                                          \
  template std::optional<int> fieldValueOfText(const SettingField<S>&, std::string_view);                \
  template std::string fieldText(const SettingField<S>&, int);                                           \
  template std::string fieldRangeText(const SettingField<S>&);                                           \
  template bool setFieldOfText(const SettingField<S>&, S&, std::string_view);                            \
  template std::string fieldTextOf(const SettingField<S>&, const S&);                                    \
  template SettingsRead<S> parseSettings(std::span<const SettingField<S>>, const std::string&);          \
  template std::string settingsText(std::span<const SettingField<S>>, const S&);

// The tables there are.
KL_SETTING_FIELDS_FOR(Conditions)
KL_SETTING_FIELDS_FOR(KeySettings)

}  // namespace kl
