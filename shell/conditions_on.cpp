// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions' dialog: one field per row of the conditions' settings.
#include "shell/conditions_on.h"

#include <algorithm>
#include <optional>

#include "morse/condition_fields.h"
#include "morse/conditions.h"
#include "morse/settings.h"
#include "morse/speed_units.h"
#include "seams/dialogs.h"
#include "shell/conditions_file.h"
#include "shell/setting_form.h"

namespace kl {
namespace {

// The SNR's definition, and the one play that never takes the conditions.
constexpr const char* kHelp =
    "Noise: the SNR is the tone's power while the key is down over the noise's power in 500 Hz centred on the "
    "tone, before the receiver's filter.\r"
    "The speed test \"0:SPEED TEST\" always sounds the plain code, without these conditions.\r"
    "OK keeps the values in cond.ini; the next play sounds with them.";

}  // namespace

platform::FormRequest conditionsRequest(const Conditions& current, int tempo) {
  platform::FormRequest request{"CONDITIONS", kHelp, {}};
  const int characterLpm = speedForTempo(tempo);
  for (const ConditionField& setting : conditionFields()) {
    std::optional<int> highest;
    if (setting.upToCharacterSpeed) highest = std::max(characterLpm, setting.lowest);
    request.fields.push_back(formFieldOf(setting, current, highest));
  }
  return request;
}

Conditions conditionsOfAnswer(const Conditions& current, int tempo, const std::vector<int>& values) {
  return settingsOfAnswer(conditionFields(), current, conditionsRequest(current, tempo), values);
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
