// SPDX-License-Identifier: GPL-3.0-or-later
// The one-line input box: caption, prompt, default text, at most 64
// characters; Cancel, Escape or the close box give the single character ESC.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "seams/dialogs.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"

namespace kl::platform {
namespace {

constexpr int kMostCharacters = 64;

// Cuts a CP932 text after its n-th character (a two-byte character counts
// as one).
std::string firstCharacters(const std::string& cp932, int n) {
  std::size_t at = 0;
  for (int count = 0; at < cp932.size() && count < n; ++count) {
    const auto lead = static_cast<unsigned char>(cp932[at]);
    const bool twoBytes = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    at += twoBytes && at + 1 < cp932.size() ? 2 : 1;
  }
  return cp932.substr(0, at);
}

}  // namespace

std::string inputBox(WindowId owner, const std::string& caption, const std::string& prompt,
                     const std::string& defaultText) {
  QWidget* parent = owner == WindowId::Form2 && qt::form2Widget() ? qt::form2Widget() : qt::mainWindowWidget();
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("InputBox"));
  dialog.setWindowTitle(qt::fromCp932(caption));

  auto* promptLabel = new QLabel(&dialog);
  promptLabel->setObjectName(QStringLiteral("InputBoxPrompt"));
  promptLabel->setTextFormat(Qt::PlainText);
  promptLabel->setWordWrap(true);
  promptLabel->setText(qt::withLineBreaks(qt::fromCp932(prompt)));

  auto* field = new QLineEdit(&dialog);
  field->setObjectName(QStringLiteral("InputBoxText"));
  field->setMaxLength(kMostCharacters);
  field->setText(qt::fromCp932(defaultText));
  field->selectAll();
  field->setAccessibleName(promptLabel->text());
  promptLabel->setBuddy(field);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* column = new QVBoxLayout(&dialog);
  column->addWidget(promptLabel);
  column->addWidget(field);
  column->addWidget(buttons);
  dialog.setMinimumWidth(360);
  field->setFocus();

  const int answer = dialog.exec();
  qt::endIfCloseRequested();  // the box was closed by the main window's close box
  if (answer != QDialog::Accepted) return "\x1b";
  // Full-width digits and letters typed through an input method count as
  // the plain ones.
  return firstCharacters(qt::cp932ForTypedText(field->text()), kMostCharacters);
}

}  // namespace kl::platform
