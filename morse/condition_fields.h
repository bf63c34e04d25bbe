// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions as a table of settings: one row per setting, read alike by
// the settings file, the CONDITIONS dialog and keylark-export's command line,
// so that a new setting is one row.
#pragma once

#include <span>

#include "morse/conditions.h"
#include "morse/setting_fields.h"

namespace kl {

// A row of the conditions' table (setting_fields.h says what a row is).
using ConditionField = SettingField<Conditions>;

// The settings in the file's order, which is also the dialog's Tab order and
// the command line's.
std::span<const ConditionField> conditionFields();

}  // namespace kl
