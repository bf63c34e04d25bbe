// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/conditions_file.h"

#include "morse/condition_fields.h"
#include "shell/setting_rows_file.h"

namespace kl {
namespace {
constexpr SettingsFileName kFile{conditionsFileName, "the conditions"};
}  // namespace

Conditions readConditionsFile(std::string* note) { return readSettingRowsFile(conditionFields(), kFile, note); }

Conditions conditionsOfFile(const platform::FileRead& file, std::string* note) {
  return settingsOfRowsFile(conditionFields(), kFile, file, note);
}

bool writeConditionsFile(const Conditions& conditions, std::string* reason) {
  return replaceSettingRowsFile(conditionsFileName, conditionsText(conditions), reason);
}

}  // namespace kl
