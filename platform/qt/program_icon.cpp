// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own icon (a lark singing on the letter K), drawn from the
// same SVG that the install puts into the icon theme.
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "platform/qt/qt_internal.h"

namespace kl::platform::qt {

QIcon programIcon() {
  QSvgRenderer drawing(QStringLiteral(":/keylark/keylark.svg"));
  QIcon icon;
  // The sizes title bars, task bars and switchers ask for; others are scaled.
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawing.render(&painter);
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace kl::platform::qt
