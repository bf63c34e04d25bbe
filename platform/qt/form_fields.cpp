// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of a form of settings, for every dialog that shows one.
#include "platform/qt/form_fields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>

#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"

namespace kl::platform::qt {
namespace {

QString withoutMnemonic(QString caption) {
  caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return caption;
}

QWidget* numberField(const FormField& f, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(f.lowest, f.highest);
  if (!f.lowestText.empty()) box->setSpecialValueText(fromCp932(f.lowestText));
  box->setSuffix(fromCp932(f.unit));
  box->setValue(f.value);
  box->setAccelerated(true);
  return box;
}

QWidget* choiceField(const FormField& f, QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (const std::string& c : f.choices) box->addItem(fromCp932(c));
  box->setCurrentIndex(f.value);
  return box;
}

}  // namespace

FormFields buildFormFields(const FormRequest& request, QWidget* dialog) {
  FormFields form;
  form.rows = new QFormLayout;
  for (std::size_t i = 0; i < request.fields.size(); ++i) {
    const FormField& f = request.fields[i];
    QWidget* field = f.kind == FormField::Choice ? choiceField(f, dialog) : numberField(f, dialog);
    field->setObjectName(QStringLiteral("FormField%1").arg(i));
    field->setAccessibleName(withoutMnemonic(fromCp932(f.caption)));
    field->setAccessibleDescription(fromCp932(f.description));
    field->setToolTip(fromCp932(f.description));
    auto* label = new QLabel(fromCp932(f.caption), dialog);
    label->setBuddy(field);  // the mnemonic moves the focus to the field
    form.rows->addRow(label, field);
    form.fields.push_back(field);
  }
  return form;
}

QLabel* buildFormHelp(const FormRequest& request, QWidget* dialog) {
  auto* help = new QLabel(dialog);
  help->setObjectName(QStringLiteral("FormHelp"));
  help->setTextFormat(Qt::PlainText);
  help->setWordWrap(true);
  help->setText(withLineBreaks(fromCp932(request.help)));
  return help;
}

std::vector<int> formValues(const FormRequest& request, const FormFields& form) {
  std::vector<int> values;
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    QWidget* field = form.fields[i];
    if (request.fields[i].kind == FormField::Choice)
      values.push_back(static_cast<QComboBox*>(field)->currentIndex());
    else
      values.push_back(static_cast<QSpinBox*>(field)->value());
  }
  return values;
}

void onFormValuesChanged(const FormFields& form, std::function<void()> changed) {
  for (QWidget* field : form.fields) {
    if (auto* list = qobject_cast<QComboBox*>(field))
      QObject::connect(list, &QComboBox::currentIndexChanged, list, [changed] { changed(); });
    else if (auto* number = qobject_cast<QSpinBox*>(field))
      QObject::connect(number, &QSpinBox::valueChanged, number, [changed] { changed(); });
  }
}

}  // namespace kl::platform::qt
