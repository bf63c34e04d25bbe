// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of a form of settings (dialogs.h's FormRequest), shared by the
// dialogs that show one: one row per field, its caption the buddy label of
// a spin box or a list box, each field named for a screen reader by its
// caption (without the "&") and described by its description; the help
// text under them.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "seams/dialogs.h"

class QFormLayout;
class QLabel;
class QWidget;

namespace kl::platform::qt {

struct FormFields {
  QFormLayout* rows = nullptr;   // to be put into the dialog's layout
  std::vector<QWidget*> fields;  // in the request's order, named FormField0, FormField1, ...
};

// The request's fields as children of `dialog`.
FormFields buildFormFields(const FormRequest& request, QWidget* dialog);
// The help text as a label (FormHelp) of `dialog`.
QLabel* buildFormHelp(const FormRequest& request, QWidget* dialog);
// Each field's value as shown now, in order.
std::vector<int> formValues(const FormRequest& request, const FormFields& form);
// `changed` runs whenever the user changes a field's value.
void onFormValuesChanged(const FormFields& form, std::function<void()> changed);

}  // namespace kl::platform::qt
