// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions' dialog: one field per setting of Conditions, as a table.
#include "shell/conditions_on.h"

#include <algorithm>
#include <iterator>

#include "morse/conditions.h"
#include "morse/settings.h"
#include "morse/speed_units.h"
#include "platform/dialogs.h"
#include "shell/conditions_file.h"

namespace kl {
namespace {

using platform::FormField;

// A setting "off" is shown as one step below its lowest value.
constexpr int kEffectiveOff = kLowestEffectiveLpm - 1;
constexpr int kNoiseOff = kLowestSnrDb - 1;

int filterIndex(int hz) {
  const auto at = std::find(std::begin(kFilterWidthsHz), std::end(kFilterWidthsHz), hz);
  return at == std::end(kFilterWidthsHz) ? static_cast<int>(std::size(kFilterWidthsHz)) - 1
                                         : static_cast<int>(at - std::begin(kFilterWidthsHz));
}

// One row of the dialog: how it is shown, and how its value is read from
// and written to the conditions.
struct Row {
  FormField field;
  int (*get)(const Conditions&);
  void (*set)(Conditions&, int);
};

FormField number(const char* caption, const char* description, int lowest, int highest, const char* unit,
                 const char* lowestText = "") {
  FormField f;
  f.kind = FormField::Number;
  f.caption = caption;
  f.description = description;
  f.lowest = lowest;
  f.highest = highest;
  f.unit = unit;
  f.lowestText = lowestText;
  return f;
}

FormField choice(const char* caption, const char* description, std::vector<std::string> choices) {
  FormField f;
  f.kind = FormField::Choice;
  f.caption = caption;
  f.description = description;
  f.choices = std::move(choices);
  return f;
}

// The rows in their Tab order. The mnemonics leave O and C to OK and Cancel.
std::vector<Row> rows(int characterLpm) {
  return {
      {number("&Effective speed", "overall speed in letters per minute: the characters keep the character speed, "
                                  "the gaps between them are stretched; off sounds the gaps at the character speed",
              kEffectiveOff, std::max(characterLpm, kLowestEffectiveLpm), " letters/min", "off"),
       [](const Conditions& c) { return c.effectiveLpm > 0 ? c.effectiveLpm : kEffectiveOff; },
       [](Conditions& c, int v) { c.effectiveLpm = v == kEffectiveOff ? 0 : v; }},
      {number("Extra &word space", "units of the character speed added to every space between words", 0,
              kMostWordSpaceUnits, " units"),
       [](const Conditions& c) { return c.wordSpaceUnits; }, [](Conditions& c, int v) { c.wordSpaceUnits = v; }},
      {number("&Rise and fall time", "milliseconds each mark takes to rise and to fall; 5 is the plain tone's",
              kLowestRiseMs, kHighestRiseMs, " ms"),
       [](const Conditions& c) { return c.riseMs; }, [](Conditions& c, int v) { c.riseMs = v; }},
      {number("&Noise", "band noise as a signal-to-noise ratio in decibels in 500 hertz around the tone; off is no noise",
              kNoiseOff, kHighestSnrDb, " dB SNR", "off"),
       [](const Conditions& c) { return c.noise ? c.snrDb : kNoiseOff; },
       [](Conditions& c, int v) {
         c.noise = v != kNoiseOff;
         if (c.noise) c.snrDb = v;
       }},
      {choice("Receiver &filter", "the receiver's bandwidth, which shapes the noise and the other signals",
              {"250 Hz", "500 Hz", "2400 Hz"}),
       [](const Conditions& c) { return filterIndex(c.filterHz); },
       [](Conditions& c, int v) { c.filterHz = kFilterWidthsHz[v]; }},
      {number("Fading &depth", "how deep the signal fades, in decibels; off is no fading", 0, kMostQsbDepthDb, " dB",
              "off"),
       [](const Conditions& c) { return c.qsbDepthDb; }, [](Conditions& c, int v) { c.qsbDepthDb = v; }},
      {number("Fading &period", "typical seconds from one fade to the next", kLowestQsbPeriodS, kHighestQsbPeriodS,
              " s"),
       [](const Conditions& c) { return c.qsbPeriodS; }, [](Conditions& c, int v) { c.qsbPeriodS = v; }},
      {number("Other stat&ions", "other stations sending on the band at other pitches, speeds and strengths", 0,
              kMostQrmStations, ""),
       [](const Conditions& c) { return c.qrmStations; }, [](Conditions& c, int v) { c.qrmStations = v; }},
      {number("&Static crashes", "static crashes a minute on average; off is no static", 0, kMostQrnPerMinute,
              " a minute", "off"),
       [](const Conditions& c) { return c.qrnPerMinute; }, [](Conditions& c, int v) { c.qrnPerMinute = v; }},
      {number("Static s&trength", "a crash's peak over the tone's, in decibels", kLowestQrnStrengthDb,
              kHighestQrnStrengthDb, " dB"),
       [](const Conditions& c) { return c.qrnStrengthDb; }, [](Conditions& c, int v) { c.qrnStrengthDb = v; }},
      {choice("S&how the text", "when the played text is shown: as each character is heard, or whole after the play",
              {"as heard", "after the play"}),
       [](const Conditions& c) { return c.headCopy ? 1 : 0; }, [](Conditions& c, int v) { c.headCopy = v == 1; }},
  };
}

// The SNR's definition, and the one play that never takes the conditions.
constexpr const char* kHelp =
    "Noise: the SNR is the tone's power while the key is down over the noise's power in 500 Hz centred on the "
    "tone, before the receiver's filter.\r"
    "The speed test \"0:SPEED TEST\" always sounds the plain code, without these conditions.\r"
    "OK keeps the values in cond.ini; the next play sounds with them.";

}  // namespace

platform::FormRequest conditionsRequest(const Conditions& current, int tempo) {
  platform::FormRequest request{"CONDITIONS", kHelp, {}};
  for (const Row& row : rows(speedForTempo(tempo))) {
    request.fields.push_back(row.field);
    const int highest = row.field.kind == FormField::Choice ? static_cast<int>(row.field.choices.size()) - 1
                                                            : row.field.highest;
    const int lowest = row.field.kind == FormField::Choice ? 0 : row.field.lowest;
    request.fields.back().value = std::clamp(row.get(current), lowest, highest);
  }
  return request;
}

Conditions conditionsOfAnswer(const Conditions& current, int tempo, const std::vector<int>& values) {
  const std::vector<Row> table = rows(speedForTempo(tempo));
  Conditions chosen = current;
  for (std::size_t i = 0; i < table.size() && i < values.size(); ++i) table[i].set(chosen, values[i]);
  return chosen;
}

void COND_ON(platform::WindowId) {
  const std::optional<std::vector<int>> values =
      platform::formDialog(platform::WindowId::MainForm, conditionsRequest(conditions, settings.tempo));
  if (!values) return;
  conditions = conditionsOfAnswer(conditions, settings.tempo, *values);
  std::string reason;
  if (!writeConditionsFile(conditions, &reason))
    platform::messageBox(platform::WindowId::MainForm, "CONDITIONS",
                         std::string(conditionsFileName) + " could not be written (" + reason +
                             "): the conditions hold until KEYLARK ends.",
                         0, 2);
}

}  // namespace kl
