// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file dialog for sentence files and the font dialog, from Qt.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>

#include "seams/dialogs.h"
#include "platform/qt/qt_internal.h"

namespace kl::platform {

namespace {

// File names are matched without regard to case, as users of "*.DAT" files
// expect: "*.DAT" also finds "words.dat".
QString caselessPattern(const QString& pattern) {
  QString out;
  for (QChar c : pattern) {
    if (c.isLetter() && c.toLower() != c.toUpper())
      out += QLatin1Char('[') + c.toUpper() + c.toLower() + QLatin1Char(']');
    else
      out += c;
  }
  return out;
}

}  // namespace

std::optional<std::string> openFileDialog(WindowId, const OpenFileRequest& request) {
  // Opens in the working folder and never changes it.
  QFileDialog dialog(QApplication::activeWindow(), qt::fromCp932(request.title), QDir::currentPath());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // The description is shown as given; the pattern itself stays hidden.
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilter(qt::fromCp932(request.typeDescription) + QLatin1Char('(') +
                       caselessPattern(qt::fromCp932(request.typePattern)) + QLatin1Char(')'));
  dialog.selectFile(qt::fromCp932(request.initialName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

std::optional<FontSpec> fontDialog(WindowId) {
  // Qt's own dialog offers underline and strikeout and no colour. It opens on
  // the system font.
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, QApplication::font(), QApplication::activeWindow(), QString(),
                                            QFontDialog::DontUseNativeDialog);
  if (!ok) return std::nullopt;
  FontSpec spec;
  spec.face = qt::toCp932(chosen.family());
  spec.points = chosen.pointSizeF();
  spec.bold = chosen.bold();
  spec.italic = chosen.italic();
  spec.underline = chosen.underline();
  spec.strikeout = chosen.strikeOut();
  spec.fixedPitch = QFontInfo(chosen).fixedPitch();
  return spec;
}

}  // namespace kl::platform
