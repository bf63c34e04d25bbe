// The help window: a white text area of 80 columns by 124 lines in a fixed
// font with scroll bars, and its close button. Closing it destroys it.
#include <QCloseEvent>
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
#include "platform/window.h"

namespace kl::platform::qt {
namespace {

constexpr int kColumns = 80;
constexpr int kLines = 124;  // the page the text area shows; longer documents scroll on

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

int scaledPx(int px, double factor) { return static_cast<int>(std::lround(px * factor)); }

}  // namespace

void createForm2(const WindowLayout& layout) {
  destroyForm2();  // at most one help window
  const QWidget* main = mainWindowWidget();
  const QMainWindow* mainWindow = qobject_cast<const QMainWindow*>(main);
  const Scale scale = mainWindow && mainWindow->centralWidget() ? scaleFor(mainWindow->centralWidget()->size()) : Scale{};

  form2 = new HelpWindow(mainWindowWidget(), Qt::Window);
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
  QFont fixed = mappedFont(QStringLiteral("FixedSys"), true);
  fixed.setPointSizeF(fixed.pointSizeF() * scale.font);
  textArea->setFont(fixed);
  textArea->setAccessibleName(QStringLiteral("help text"));
  textArea->setAccessibleDescription(QStringLiteral("the help document"));

  buildControls(form2, layout);
  placeControls(WindowId::Form2, scale);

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

  // Wide enough for a full line of the page, as high as the layout says.
  const QFontMetrics metrics(fixed);
  const int pageWidth = metrics.horizontalAdvance(QLatin1Char('M')) * kColumns +
                        textArea->verticalScrollBar()->sizeHint().width() + 4 * textArea->frameWidth() + 24;
  form2->resize(std::max(scaledPx(layout.width, scale.x), pageWidth),
                std::min(scaledPx(layout.height, scale.y), metrics.lineSpacing() * kLines));
  form2->move(std::max(0, scaledPx(layout.x, scale.x)), std::max(0, scaledPx(layout.y, scale.y)));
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
  if (textArea) textArea->appendPlainText(withLineBreaks(line));
}

}  // namespace kl::platform::qt
