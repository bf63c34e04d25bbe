// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions' rules: the Farnsworth gaps, and the settings file's lines.
#include "morse/conditions.h"

#include <utility>

#include "morse/code_table.h"
#include "morse/condition_fields.h"
#include "morse/synth.h"

namespace kl {
namespace {

constexpr double kParisCharacterUnits = 31;  // marks and gaps inside the letters of "PARIS "
constexpr double kParisGapUnits = 19;        // 4 character gaps and 1 word gap: 3 * 4 + 7
constexpr double kParisUnits = 50;

// The character speed in letters per minute, unrounded: tempo x 5 / 7.
double characterLpm(int tempo) { return effectiveTempo(tempo) * 5.0 / 7.0; }

}  // namespace

bool bandOn(const Conditions& c) {
  return c.noise || c.qsbDepthDb > 0 || c.qrmStations > 0 || c.qrnPerMinute > 0;
}

double farnsworthGapRatio(int tempo, int effectiveLpm) {
  const double c = characterLpm(tempo);
  if (effectiveLpm <= 0 || effectiveLpm >= c) return 1;
  // A PARIS word lasts 50 units at c and 50 c / e of them at e.
  return (kParisUnits * c / effectiveLpm - kParisCharacterUnits) / kParisGapUnits;
}

bool spacingOn(const Conditions& c, int tempo) {
  return c.wordSpaceUnits > 0 || farnsworthGapRatio(tempo, c.effectiveLpm) != 1;
}

std::vector<VoiceNote> spacedNotesOf(const std::string& cp932Char, int language, int toneNote, int tempo,
                                     const Conditions& conditions) {
  std::vector<VoiceNote> notes = notesOf(cp932Char, language, toneNote);
  if (notes.empty() || !spacingOn(conditions, tempo)) return notes;
  const double stretch = farnsworthGapRatio(tempo, conditions.effectiveLpm) - 1;  // per gap unit
  const CodeRow* row = findRow(cp932Char, language);
  if (row->sound == RowSound::WordSpace) {
    // Its 4 units of the 7 of a word gap, and the extra word space, in two halves.
    for (VoiceNote& rest : notes) rest.extraUnits = 2 * stretch + conditions.wordSpaceUnits / 2.0;
    return notes;
  }
  // A character gap of 3 units: the one-unit rest after the last element and
  // the two-unit rest that follows it; the second takes all the added time.
  // In "@" that is the rest after each of its four letters.
  for (std::size_t i = 1; i < notes.size(); ++i)
    if (notes[i].value == 0 && notes[i].length == 15 && notes[i - 1].value == 0 && notes[i - 1].length == 30)
      notes[i].extraUnits = 3 * stretch;
  return notes;
}

ConditionsRead parseConditions(const std::string& bytes) {
  SettingsRead<Conditions> read = parseSettings(conditionFields(), bytes);
  return {read.settings, std::move(read.unusable)};
}

std::string conditionsText(const Conditions& c) { return settingsText(conditionFields(), c); }

}  // namespace kl
