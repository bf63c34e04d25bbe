// SPDX-License-Identifier: GPL-3.0-or-later
// The help window: a white text area of 80 columns in a fixed font with
// scroll bars, and its close button; the whole window on the screen. Closing
// it destroys it.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"
#include "seams/window.h"

namespace kl::platform::qt {
namespace {

constexpr int kColumns = 80;

class HelpWindow : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    destroyForm2();
  }
};

QPointer<HelpWindow> form2;
QPointer<QPlainTextEdit> textArea;

// The help window's frame and client area inside the available part of the
// screen. The text area keeps the reading size of the desktop's fixed font and
// asks for 80 columns by kShownLines lines; a screen too small for that gets
// a smaller window whose scroll bars show the rest. The design's position
// (29, 232 of a 640 x 480 screen) is kept in proportion, moved as far as
// needed to bring the whole frame onto the screen.
QRect helpGeometry(QSize wanted, const QRect& available, const QMargins& frame, const WindowLayout& layout) {
  constexpr double kDesignScreenWidth = 640, kDesignScreenHeight = 480;  // [px]
  const QSize most(std::max(1, available.width() - frame.left() - frame.right()),
                   std::max(1, available.height() - frame.top() - frame.bottom()));
  const QSize size = wanted.boundedTo(most);
  int x = available.x() + static_cast<int>(std::lround(layout.x / kDesignScreenWidth * available.width()));
  int y = available.y() + static_cast<int>(std::lround(layout.y / kDesignScreenHeight * available.height()));
  // (x, y) is the frame's top-left corner.
  x = std::clamp(x, available.left(), available.right() + 1 - frame.left() - size.width() - frame.right());
  y = std::clamp(y, available.top(), available.bottom() + 1 - frame.top() - size.height() - frame.bottom());
  return QRect(QPoint(x, y), size);
}

// What the window system adds around a window's client area: read off the
// main window once it is shown, otherwise a title bar and thin borders.
QMargins frameMargins(const QWidget* shown) {
  if (shown && shown->isVisible()) {
    const QRect frame = shown->frameGeometry(), client = shown->geometry();
    const QMargins read(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    if (read.top() > 0) return read;
  }
  return QMargins(8, 32, 8, 8);
}

}  // namespace

void createForm2(QWidget* parent, const WindowLayout& layout) {
  constexpr int kShownLines = 30;  // lines the window asks room for; the rest scrolls
  destroyForm2();  // at most one help window
  form2 = new HelpWindow(parent, Qt::Window);
  form2->setObjectName(QStringLiteral("Form2"));
  form2->setWindowTitle(QString::fromUtf8(layout.caption));
  form2->setWindowIcon(programIcon());
  QPalette white = form2->palette();
  white.setColor(QPalette::Window, QColor(layout.background.r, layout.background.g, layout.background.b));
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Text, Qt::black);
  form2->setPalette(white);
  form2->setAutoFillBackground(true);

  textArea = new QPlainTextEdit(form2);
  textArea->setObjectName(QStringLiteral("Form2Text"));
  textArea->setReadOnly(true);
  textArea->setLineWrapMode(QPlainTextEdit::NoWrap);
  textArea->setHorizontalScrollBarPolicy(layout.scrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  textArea->setVerticalScrollBarPolicy(layout.scrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // The help document is CP932 text laid out in columns: a Japanese Gothic
  // keeps full-width characters at exactly two columns. The size is the
  // desktop's own for fixed text, whatever the main window's scale.
  QFont fixed = mappedFont(QStringLiteral("ＭＳ ゴシック"), true);
  fixed.setPointSizeF(std::max(9.0, mappedFont(QStringLiteral("FixedSys"), true).pointSizeF()));
  textArea->setFont(fixed);
  textArea->setAccessibleName(QStringLiteral("help text"));
  textArea->setAccessibleDescription(QStringLiteral("the help document"));

  buildControls(form2, layout);
  placeControls(WindowId::Form2, Scale{});

  // The text area above, the buttons in a row below it on the right.
  auto* column = new QVBoxLayout(form2);
  column->addWidget(textArea, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (BuiltControl* c : controlsOf(WindowId::Form2)) {
    c->widget->setFixedSize(c->widget->size());
    buttons->addWidget(c->widget);
  }
  column->addLayout(buttons);

  const QFontMetrics metrics(fixed);
  const QMargins margins = column->contentsMargins();
  const int chrome = 2 * textArea->frameWidth() + textArea->verticalScrollBar()->sizeHint().width() + 8;
  const QSize wanted(metrics.horizontalAdvance(QLatin1Char('M')) * kColumns + chrome + margins.left() + margins.right(),
                     metrics.lineSpacing() * kShownLines + chrome + column->spacing() + buttons->sizeHint().height() +
                         margins.top() + margins.bottom());
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect place = helpGeometry(wanted, screen->availableGeometry(), frameMargins(parent), layout);
  form2->resize(place.size());
  form2->move(place.topLeft());
  form2->show();
}

bool form2Exists() { return !form2.isNull(); }

QWidget* form2Widget() { return form2; }

void destroyForm2() {
  if (!form2) return;
  forgetControls(WindowId::Form2);
  QWidget* doomed = form2;
  form2 = nullptr;
  textArea = nullptr;
  doomed->hide();
  doomed->deleteLater();  // delivered by the program's next wait
}

void printIntoForm2(const QString& line) {
  if (!textArea) return;
  // Appending follows the end of the text; the window shows the document
  // from its top.
  QScrollBar* bar = textArea->verticalScrollBar();
  const int shown = bar->value();
  textArea->appendPlainText(withLineBreaks(line));
  bar->setValue(shown);
  if (shown == 0) textArea->moveCursor(QTextCursor::Start);
}

}  // namespace kl::platform::qt
