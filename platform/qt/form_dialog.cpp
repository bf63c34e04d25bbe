// SPDX-License-Identifier: GPL-3.0-or-later
// A form of settings from Qt: one row per field, its caption the buddy
// label of a spin box or a list box, then the help text and OK / Cancel.
// Every field carries its caption (without the "&") as its accessible name
// and the field's description as its accessible description.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"

namespace kl::platform {
namespace {

QString withoutMnemonic(QString caption) {
  caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return caption;
}

QWidget* numberField(const FormField& f, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(f.lowest, f.highest);
  if (!f.lowestText.empty()) box->setSpecialValueText(qt::fromCp932(f.lowestText));
  box->setSuffix(qt::fromCp932(f.unit));
  box->setValue(f.value);
  box->setAccelerated(true);
  return box;
}

QWidget* choiceField(const FormField& f, QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (const std::string& c : f.choices) box->addItem(qt::fromCp932(c));
  box->setCurrentIndex(f.value);
  return box;
}

int valueOf(const FormField& f, QWidget* field) {
  if (f.kind == FormField::Choice) return static_cast<QComboBox*>(field)->currentIndex();
  return static_cast<QSpinBox*>(field)->value();
}

}  // namespace

std::optional<std::vector<int>> formDialog(WindowId owner, const FormRequest& request) {
  QWidget* parent = owner == WindowId::Form2 && qt::form2Widget() ? qt::form2Widget() : qt::mainWindowWidget();
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("FormDialog"));
  dialog.setWindowTitle(qt::fromCp932(request.title));

  auto* form = new QFormLayout;
  std::vector<QWidget*> fields;
  for (std::size_t i = 0; i < request.fields.size(); ++i) {
    const FormField& f = request.fields[i];
    QWidget* field = f.kind == FormField::Choice ? choiceField(f, &dialog) : numberField(f, &dialog);
    field->setObjectName(QStringLiteral("FormField%1").arg(i));
    field->setAccessibleName(withoutMnemonic(qt::fromCp932(f.caption)));
    field->setAccessibleDescription(qt::fromCp932(f.description));
    field->setToolTip(qt::fromCp932(f.description));
    auto* label = new QLabel(qt::fromCp932(f.caption), &dialog);
    label->setBuddy(field);  // the mnemonic moves the focus to the field
    form->addRow(label, field);
    fields.push_back(field);
  }

  auto* help = new QLabel(&dialog);
  help->setObjectName(QStringLiteral("FormHelp"));
  help->setTextFormat(Qt::PlainText);
  help->setWordWrap(true);
  help->setText(qt::withLineBreaks(qt::fromCp932(request.help)));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);  // Enter in any field is OK
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* column = new QVBoxLayout(&dialog);
  column->addLayout(form);
  column->addWidget(help);
  column->addWidget(buttons);
  dialog.setMinimumWidth(480);
  // The Tab order is the fields' order, then OK and Cancel (the buttons
  // themselves, whatever order the platform lays them out in).
  std::vector<QWidget*> order = fields;
  order.push_back(buttons->button(QDialogButtonBox::Ok));
  order.push_back(buttons->button(QDialogButtonBox::Cancel));
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  if (!fields.empty()) fields.front()->setFocus();

  const int answer = dialog.exec();
  qt::endIfCloseRequested();  // the box was closed by the main window's close box
  if (answer != QDialog::Accepted) return std::nullopt;
  std::vector<int> values;
  for (std::size_t i = 0; i < fields.size(); ++i) values.push_back(valueOf(request.fields[i], fields[i]));
  return values;
}

}  // namespace kl::platform
