// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions' settings, one row each, and how a row's value is read from
// and written to the conditions and to text.
#include "morse/condition_fields.h"

#include <algorithm>
#include <cstdlib>

#include "morse/speed_units.h"

namespace kl {
namespace {

using Off = ConditionField::Off;

constexpr const char* kShowTextWords[] = {"as heard", "after the play"};

// The rows in their Tab order. The mnemonics leave O and C to OK and Cancel.
constexpr ConditionField kFields[] = {
    {.key = "effective_lpm",
     .number = &Conditions::effectiveLpm,
     .lowest = kLowestEffectiveLpm,
     .highest = fastestLpm,
     .off = Off::BelowLowest,
     .offText = "off",
     .unit = " letters/min",
     .upToCharacterSpeed = true,
     .caption = "&Effective speed",
     .description = "overall speed in letters per minute: the characters keep the character speed, "
                    "the gaps between them are stretched; off sounds the gaps at the character speed",
     .option = "--effective-lpm",
     .typeName = "N",
     .what = "letters per minute",
     .help = "Effective (Farnsworth) speed: characters at --lpm, the gaps stretched to N letters per minute overall "
             "({lowest} up to --lpm)"},
    {.key = "word_space",
     .number = &Conditions::wordSpaceUnits,
     .lowest = 0,
     .highest = kMostWordSpaceUnits,
     .unit = " units",
     .caption = "Extra &word space",
     .description = "units of the character speed added to every space between words",
     .option = "--word-space",
     .typeName = "N",
     .what = "units",
     .help = "Extra silence in every word space, {range} units (a unit is a dit at --lpm)"},
    {.key = "rise_ms",
     .number = &Conditions::riseMs,
     .lowest = kLowestRiseMs,
     .highest = kHighestRiseMs,
     .unit = " ms",
     .caption = "&Rise and fall time",
     .description = "milliseconds each mark takes to rise and to fall; 5 is the plain tone's",
     .option = "--rise-ms",
     .typeName = "MS",
     .what = "milliseconds",
     .help = "Rise and fall time of the marks, {range} ms (default {default})"},
    {.key = "snr",
     .number = &Conditions::snrDb,
     .on = &Conditions::noise,
     .lowest = kLowestSnrDb,
     .highest = kHighestSnrDb,
     .off = Off::BelowLowest,
     .offText = "off",
     .unit = " dB SNR",
     .caption = "&Noise",
     .description = "band noise as a signal-to-noise ratio in decibels in 500 hertz around the tone; off is no noise",
     .option = "--snr",
     .typeName = "DB",
     .what = "decibels",
     .help = "Band noise: the tone's power over the noise's in 500 Hz around it, {range} dB"},
    {.key = "filter",
     .number = &Conditions::filterHz,
     .values = kFilterWidthsHz,
     .unit = " Hz",
     .caption = "Receiver &filter",
     .description = "the receiver's bandwidth, which shapes the noise and the other signals",
     .option = "--filter",
     .typeName = "HZ",
     .what = "a filter width",
     .help = "The receiver's filter: {range} Hz wide (default {default}); shapes noise, static and other stations"},
    {.key = "qsb_depth",
     .number = &Conditions::qsbDepthDb,
     .lowest = 0,
     .highest = kMostQsbDepthDb,
     .off = Off::AtLowest,
     .offText = "off",
     .unit = " dB",
     .caption = "Fading &depth",
     .description = "how deep the signal fades, in decibels; off is no fading",
     .option = "--qsb",
     .typeName = "DEPTH",
     .what = "decibels",
     .partName = "a depth",
     .help = "Fading: DEPTH dB ({range})"},
    {.key = "qsb_period",
     .number = &Conditions::qsbPeriodS,
     .lowest = kLowestQsbPeriodS,
     .highest = kHighestQsbPeriodS,
     .unit = " s",
     .caption = "Fading &period",
     .description = "typical seconds from one fade to the next",
     .option = "--qsb",
     .typeName = "PERIOD",
     .what = "seconds",
     .partName = "a period",
     .help = " every PERIOD seconds or so ({range})"},
    {.key = "qrm",
     .number = &Conditions::qrmStations,
     .lowest = 0,
     .highest = kMostQrmStations,
     .caption = "Other stat&ions",
     .description = "other stations sending on the band at other pitches, speeds and strengths",
     .option = "--qrm",
     .typeName = "N",
     .what = "stations",
     .help = "Other stations calling CQ and exchanging reports nearby, {range}"},
    {.key = "qrn_rate",
     .number = &Conditions::qrnPerMinute,
     .lowest = 0,
     .highest = kMostQrnPerMinute,
     .off = Off::AtLowest,
     .offText = "off",
     .unit = " a minute",
     .caption = "&Static crashes",
     .description = "static crashes a minute on average; off is no static",
     .option = "--qrn",
     .typeName = "RATE",
     .what = "crashes a minute",
     .help = "Static crashes, {range} a minute"},
    {.key = "qrn_strength",
     .number = &Conditions::qrnStrengthDb,
     .lowest = kLowestQrnStrengthDb,
     .highest = kHighestQrnStrengthDb,
     .unit = " dB",
     .caption = "Static s&trength",
     .description = "a crash's peak over the tone's, in decibels",
     .option = "--qrn-strength",
     .typeName = "DB",
     .what = "decibels",
     .help = "A crash's peak over the tone in the same 500 Hz, {range} dB (default {default})"},
    {.key = "show_text",
     .on = &Conditions::headCopy,
     .words = kShowTextWords,
     .caption = "S&how the text",
     .description = "when the played text is shown: as each character is heard, or whole after the play"},
};

std::optional<int> wholeNumber(std::string_view text) {
  std::string s(text);
  if (s.empty() || s.size() > 6) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(s.c_str(), &end, 10);
  if (end != s.c_str() + s.size()) return std::nullopt;
  return static_cast<int>(value);
}

bool isChoice(const ConditionField& f) { return !f.values.empty() || !f.words.empty(); }

}  // namespace

std::span<const ConditionField> conditionFields() { return kFields; }

int lowestFieldValue(const ConditionField& f) {
  if (isChoice(f)) return 0;
  return f.off == Off::BelowLowest ? f.lowest - 1 : f.lowest;
}

int highestFieldValue(const ConditionField& f) {
  if (!f.values.empty()) return static_cast<int>(f.values.size()) - 1;
  if (!f.words.empty()) return static_cast<int>(f.words.size()) - 1;
  return f.highest;
}

int lowestOnValue(const ConditionField& f) {
  if (isChoice(f)) return 0;
  return f.off == Off::AtLowest ? f.lowest + 1 : f.lowest;
}

int fieldValue(const ConditionField& f, const Conditions& c) {
  if (!f.words.empty()) return c.*f.on ? 1 : 0;
  const int n = c.*f.number;
  if (!f.values.empty()) {
    // A width not among the choices (never read from the file) shows as the widest.
    const auto at = std::find(f.values.begin(), f.values.end(), n);
    return at == f.values.end() ? highestFieldValue(f) : static_cast<int>(at - f.values.begin());
  }
  if (f.off == Off::BelowLowest && (f.on ? !(c.*f.on) : n == 0)) return f.lowest - 1;
  return n;
}

void setFieldValue(const ConditionField& f, Conditions& c, int value) {
  if (!f.words.empty()) {
    c.*f.on = value == 1;
    return;
  }
  if (!f.values.empty()) {
    c.*f.number = f.values[static_cast<std::size_t>(std::clamp(value, 0, highestFieldValue(f)))];
    return;
  }
  const bool off = f.off == Off::BelowLowest && value == f.lowest - 1;
  if (f.on) {
    c.*f.on = !off;
    if (!off) c.*f.number = value;  // off keeps the number for when it is on again
  } else {
    c.*f.number = off ? 0 : value;
  }
}

std::optional<int> fieldValueOfText(const ConditionField& f, std::string_view text) {
  if (!f.words.empty()) {
    const auto at = std::find(f.words.begin(), f.words.end(), text);
    if (at == f.words.end()) return std::nullopt;
    return static_cast<int>(at - f.words.begin());
  }
  if (f.off == Off::BelowLowest && text == f.offText) return f.lowest - 1;
  const std::optional<int> n = wholeNumber(text);
  if (!n) return std::nullopt;
  if (!f.values.empty()) {
    const auto at = std::find(f.values.begin(), f.values.end(), *n);
    if (at == f.values.end()) return std::nullopt;
    return static_cast<int>(at - f.values.begin());
  }
  if (*n < f.lowest || *n > f.highest) return std::nullopt;
  return *n;
}

std::string fieldText(const ConditionField& f, int value) {
  if (!f.words.empty()) return f.words[static_cast<std::size_t>(std::clamp(value, 0, highestFieldValue(f)))];
  if (!f.values.empty())
    return std::to_string(f.values[static_cast<std::size_t>(std::clamp(value, 0, highestFieldValue(f)))]);
  if (f.off == Off::BelowLowest && value == f.lowest - 1) return f.offText;
  return std::to_string(value);
}

std::string fieldRangeText(const ConditionField& f) {
  if (!f.values.empty()) {
    std::string text;
    for (std::size_t i = 0; i < f.values.size(); ++i)
      text += (i == 0 ? "" : i + 1 == f.values.size() ? " or " : ", ") + std::to_string(f.values[i]);
    return text;
  }
  return std::to_string(lowestOnValue(f)) + " to " + std::to_string(f.highest);
}

}  // namespace kl
