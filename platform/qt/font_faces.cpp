// SPDX-License-Identifier: GPL-3.0-or-later
// The faces the program names, mapped to faces a Linux desktop has.
#include <QFontDatabase>

#include "platform/qt/qt_internal.h"

namespace kl::platform::qt {

QFont mappedFont(const QString& face, bool fixedPitch) {
  QFont font;
  if (face == QStringLiteral("ＭＳ ゴシック") || face.compare(QStringLiteral("MS Gothic"), Qt::CaseInsensitive) == 0) {
    // A fixed-pitch Japanese Gothic: full-width characters twice as wide as
    // half-width ones (fonts-ipafont-gothic).
    font = QFont(QStringLiteral("IPAGothic"));
    font.setStyleHint(QFont::TypeWriter);
  } else if (face.compare(QStringLiteral("FixedSys"), Qt::CaseInsensitive) == 0) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  } else if (!face.isEmpty()) {
    font = QFont(face);
  }
  if (fixedPitch) {
    font.setFixedPitch(true);
    if (font.styleHint() == QFont::AnyStyle) font.setStyleHint(QFont::TypeWriter);
  }
  return font;
}

}  // namespace kl::platform::qt
