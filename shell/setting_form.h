// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog's form over a table of settings: one field per row, and the
// settings of its answer.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "morse/setting_fields.h"
#include "seams/dialogs.h"

namespace kl {

// The row's field, showing its value in `current`. A number stops at
// `highest` when given (the conditions' effective speed stops at the
// character speed); an "off" number shows its "off" at its lowest value. A
// text's field is a choice of the texts there are now (the row's `present`)
// and the one kept, its "" first when the row allows it.
template <class S>
platform::FormField formFieldOf(const SettingField<S>& row, const S& current, std::optional<int> highest = {});

// The settings of a form's answer: `current` with every row set from its
// field's value (`values` and the request's fields in the rows' order).
template <class S>
S settingsOfAnswer(std::span<const SettingField<S>> rows, const S& current, const platform::FormRequest& request,
                   const std::vector<int>& values);

}  // namespace kl
