// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions' dialog: one field per row of the conditions' settings.
#include "shell/conditions_on.h"

#include <algorithm>
#include <span>

#include "morse/condition_fields.h"
#include "morse/conditions.h"
#include "morse/settings.h"
#include "morse/speed_units.h"
#include "platform/dialogs.h"
#include "shell/conditions_file.h"

namespace kl {
namespace {

using platform::FormField;

// A setting's field as the dialog shows it at the character speed
// `characterLpm`; an "off" setting shows its "off" at its lowest value.
FormField fieldOf(const ConditionField& setting, int characterLpm) {
  FormField f;
  f.caption = setting.caption;
  f.description = setting.description;
  if (!setting.values.empty() || !setting.words.empty()) {
    f.kind = FormField::Choice;
    for (int i = 0; i <= highestFieldValue(setting); ++i)
      f.choices.push_back(setting.words.empty() ? fieldText(setting, i) + setting.unit : fieldText(setting, i));
    return f;
  }
  f.kind = FormField::Number;
  f.lowest = lowestFieldValue(setting);
  f.highest = setting.upToCharacterSpeed ? std::max(characterLpm, setting.lowest) : setting.highest;
  f.unit = setting.unit;
  if (setting.off != ConditionField::Off::None) f.lowestText = setting.offText;
  return f;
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
  for (const ConditionField& setting : conditionFields()) {
    FormField f = fieldOf(setting, speedForTempo(tempo));
    const int highest = f.kind == FormField::Choice ? static_cast<int>(f.choices.size()) - 1 : f.highest;
    const int lowest = f.kind == FormField::Choice ? 0 : f.lowest;
    f.value = std::clamp(fieldValue(setting, current), lowest, highest);
    request.fields.push_back(std::move(f));
  }
  return request;
}

Conditions conditionsOfAnswer(const Conditions& current, int, const std::vector<int>& values) {
  const std::span<const ConditionField> rows = conditionFields();
  Conditions chosen = current;
  for (std::size_t i = 0; i < rows.size() && i < values.size(); ++i) setFieldValue(rows[i], chosen, values[i]);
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
