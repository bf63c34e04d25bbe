// SPDX-License-Identifier: GPL-3.0-or-later
// A form of settings from Qt: the form's rows (form_fields.h), then the help
// text and OK / Cancel.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "seams/dialogs.h"
#include "platform/qt/form_fields.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"

namespace kl::platform {

std::optional<std::vector<int>> formDialog(WindowId owner, const FormRequest& request) {
  QWidget* parent = owner == WindowId::Form2 && qt::form2Widget() ? qt::form2Widget() : qt::mainWindowWidget();
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("FormDialog"));
  dialog.setWindowTitle(qt::fromCp932(request.title));

  const qt::FormFields form = qt::buildFormFields(request, &dialog);
  QLabel* help = qt::buildFormHelp(request, &dialog);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);  // Enter in any field is OK
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* column = new QVBoxLayout(&dialog);
  column->addLayout(form.rows);
  column->addWidget(help);
  column->addWidget(buttons);
  dialog.setMinimumWidth(480);
  // The Tab order is the fields' order, then OK and Cancel (the buttons
  // themselves, whatever order the platform lays them out in).
  std::vector<QWidget*> order = form.fields;
  order.push_back(buttons->button(QDialogButtonBox::Ok));
  order.push_back(buttons->button(QDialogButtonBox::Cancel));
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  if (!form.fields.empty()) form.fields.front()->setFocus();

  const int answer = dialog.exec();
  qt::endIfCloseRequested();  // the box was closed by the main window's close box
  if (answer != QDialog::Accepted) return std::nullopt;
  return qt::formValues(request, form);
}

}  // namespace kl::platform
