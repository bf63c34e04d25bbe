// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/setting_form.h"

#include <algorithm>
#include <string>

#include "morse/conditions.h"
#include "morse/key_settings.h"

namespace kl {

using platform::FormField;

template <class S>
FormField formFieldOf(const SettingField<S>& row, const S& current, std::optional<int> highest) {
  FormField f;
  f.caption = row.caption;
  f.description = row.description;
  if (row.text) {
    f.kind = FormField::Choice;
    const std::string& kept = current.*row.text;
    if (*row.offText != '\0') f.choices.push_back(row.offText);
    std::vector<std::string> there = row.present ? row.present() : std::vector<std::string>{};
    if (!kept.empty() && std::find(there.begin(), there.end(), kept) == there.end()) there.insert(there.begin(), kept);
    for (std::string& text : there)
      if (!text.empty()) f.choices.push_back(std::move(text));
    const auto at = std::find(f.choices.begin(), f.choices.end(), kept);
    f.value = kept.empty() || at == f.choices.end() ? 0 : static_cast<int>(at - f.choices.begin());
    return f;
  }
  if (!row.values.empty() || !row.words.empty()) {
    f.kind = FormField::Choice;
    for (int i = 0; i <= highestFieldValue(row); ++i)
      f.choices.push_back(row.words.empty() ? fieldText(row, i) + row.unit : fieldText(row, i));
    f.value = std::clamp(fieldValue(row, current), 0, static_cast<int>(f.choices.size()) - 1);
    return f;
  }
  f.kind = FormField::Number;
  f.lowest = lowestFieldValue(row);
  f.highest = highest.value_or(row.highest);
  f.unit = row.unit;
  if (row.off != SettingOff::None) f.lowestText = row.offText;
  f.value = std::clamp(fieldValue(row, current), f.lowest, f.highest);
  return f;
}

template <class S>
S settingsOfAnswer(std::span<const SettingField<S>> rows, const S& current, const platform::FormRequest& request,
                   const std::vector<int>& values) {
  S chosen = current;
  for (std::size_t i = 0; i < rows.size() && i < values.size() && i < request.fields.size(); ++i) {
    const SettingField<S>& row = rows[i];
    if (!row.text) {
      setFieldValue(row, chosen, values[i]);
      continue;
    }
    const std::vector<std::string>& choices = request.fields[i].choices;
    if (values[i] < 0 || static_cast<std::size_t>(values[i]) >= choices.size()) continue;
    // The first choice of a row that allows "" is that "", whatever its text.
    chosen.*row.text = *row.offText != '\0' && values[i] == 0 ? std::string() : choices[values[i]];
  }
  return chosen;
}

template FormField formFieldOf(const SettingField<Conditions>&, const Conditions&, std::optional<int>);
template FormField formFieldOf(const SettingField<KeySettings>&, const KeySettings&, std::optional<int>);
template Conditions settingsOfAnswer(std::span<const SettingField<Conditions>>, const Conditions&,
                                     const platform::FormRequest&, const std::vector<int>&);
template KeySettings settingsOfAnswer(std::span<const SettingField<KeySettings>>, const KeySettings&,
                                      const platform::FormRequest&, const std::vector<int>&);

}  // namespace kl
