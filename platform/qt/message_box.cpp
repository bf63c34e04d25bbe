// SPDX-License-Identifier: GPL-3.0-or-later
// The message box: button sets 0 to 5, icons 0 to 4, answer codes; texts
// are plain text and CR is a line break.
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "seams/dialogs.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"

namespace kl::platform {
namespace {

struct ButtonSet {
  std::vector<QMessageBox::StandardButton> buttons;  // the first is the default
  bool escapes;  // Escape and the close box give Cancel (or OK when it is alone)
};

// clang-format off
const ButtonSet kButtonSets[] = {
    {{QMessageBox::Ok}, true},
    {{QMessageBox::Ok, QMessageBox::Cancel}, true},
    {{QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, false},
    {{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, true},
    {{QMessageBox::Yes, QMessageBox::No}, false},
    {{QMessageBox::Retry, QMessageBox::Cancel}, true},
};
const QMessageBox::Icon kIcons[] = {QMessageBox::Critical, QMessageBox::Question, QMessageBox::Warning,
                                    QMessageBox::Information, QMessageBox::NoIcon};
// clang-format on

int answerFor(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok: return ansOk;
    case QMessageBox::Cancel: return ansCancel;
    case QMessageBox::Abort: return ansAbort;
    case QMessageBox::Retry: return ansRetry;
    case QMessageBox::Ignore: return ansIgnore;
    case QMessageBox::Yes: return ansYes;
    case QMessageBox::No: return ansNo;
    default: return ansCancel;
  }
}

// A box without Cancel must be answered with one of its buttons: Escape and
// the close box do nothing there.
class NoEscape : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// The window manager shortens a caption wider than its box ("Cha... ces").
// The title font is the window manager's, which Qt cannot know: the
// application's font, bold and a fifth larger, stands in for it, and the
// title bar's icon and buttons take about four buttons' room beside it.
constexpr int kTitleBarRoom = 4 * 32;  // [px]

int captionWidth(const QString& caption) {
  QFont title = QApplication::font();
  title.setBold(true);
  title.setPointSizeF(title.pointSizeF() * 1.2);
  return QFontMetrics(title).horizontalAdvance(caption) + kTitleBarRoom;
}

// QMessageBox sizes itself from its text alone and ignores a minimum width;
// a spacer across its grid holds it open.
void widenForCaption(QMessageBox& box, const QString& caption) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(captionWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                grid->rowCount(), 0, 1, grid->columnCount());
}

QWidget* ownerWidget(WindowId owner) {
  if (owner == WindowId::Form2 && qt::form2Widget()) return qt::form2Widget();
  return qt::mainWindowWidget();
}

int showBox(WindowId owner, const QString& caption, const QString& text, int buttons, int icon) {
  const ButtonSet& set = kButtonSets[buttons >= 0 && buttons <= 5 ? buttons : 0];
  QMessageBox box(ownerWidget(owner));
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.setIcon(kIcons[icon >= 0 && icon <= 4 ? icon : 4]);
  for (QMessageBox::StandardButton b : set.buttons) box.addButton(b);
  widenForCaption(box, caption);
  box.setDefaultButton(set.buttons.front());
  if (set.escapes) {
    const bool hasCancel = std::find(set.buttons.begin(), set.buttons.end(), QMessageBox::Cancel) != set.buttons.end();
    box.setEscapeButton(hasCancel ? QMessageBox::Cancel : set.buttons.front());
  }
  NoEscape noEscape;
  if (!set.escapes) box.installEventFilter(&noEscape);
  box.exec();
  qt::endIfCloseRequested();  // the box was closed by the main window's close box
  QAbstractButton* clicked = box.clickedButton();
  if (!clicked) return set.escapes ? answerFor(set.buttons.size() == 1 ? set.buttons.front() : QMessageBox::Cancel)
                                   : answerFor(set.buttons.front());
  return answerFor(box.standardButton(clicked));
}

}  // namespace

int messageBox(WindowId owner, const std::string& caption, const std::string& text, int buttons, int icon) {
  return showBox(owner, qt::fromCp932(caption), qt::withLineBreaks(qt::fromCp932(text)), buttons, icon);
}

int messageBoxWithPath(WindowId owner, const std::string& caption, const std::string& before, const std::string& path,
                       const std::string& after, int buttons, int icon) {
  const QString text = qt::withLineBreaks(qt::fromCp932(before)) + QString::fromStdString(shownFileName(path)) +
                       qt::withLineBreaks(qt::fromCp932(after));
  return showBox(owner, qt::fromCp932(caption), text, buttons, icon);
}

}  // namespace kl::platform
