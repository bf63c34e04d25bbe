// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its frame, the navy client area that holds the controls
// and takes the keys, the menu bar and the kana lock indicator; and the
// window operations by window.
//
// Keys reach the program only while the client area itself has the focus
// (the program gives it the focus before it waits for keys). There Tab is a
// key like any other, not a move to the next control; while a control has
// the focus, keys belong to that control and Tab moves along the tab stops.
#include <QApplication>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <algorithm>

#include "seams/app.h"
#include "seams/audio_output.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"
#include "seams/window.h"

namespace kl::platform {
namespace qt {
namespace {

class ClientArea : public QWidget {
 public:
  explicit ClientArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainFormClient"));
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAccessibleName(QStringLiteral("KEYLARK"));
    setAccessibleDescription(QStringLiteral("main window; typed keys go to the lesson"));
  }

 protected:
  bool event(QEvent* e) override {
    // Tab would move the focus before keyPressEvent saw it.
    if (e->type() == QEvent::KeyPress && hasFocus()) {
      auto* key = static_cast<QKeyEvent*>(e);
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        keyPressEvent(key);
        return true;
      }
    }
    return QWidget::event(e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    // The lock keys work wherever the focus is in the window; a control
    // passes them on to here.
    if (isKanaLockKey(*e)) {
      toggleKanaLock();
      e->accept();
      return;
    }
    if (!hasFocus()) {
      e->ignore();
      return;
    }
    const std::string bytes = bytesForKey(*e);
    if (bytes.empty()) {
      e->ignore();
      return;
    }
    queueKeys(bytes);
    e->accept();
  }

  void inputMethodEvent(QInputMethodEvent* e) override {
    queueKeys(bytesForText(e->commitString()));
    e->accept();
  }

  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    placeControls(WindowId::MainForm, scaleFor(size()));
  }
};

class MainWindow : public QMainWindow {
 public:
  bool closed = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The close box or the system menu ends the program at once: every wait
    // throws ProgramEnd from now on.
    closed = true;
    event->accept();
    requestEnd();
  }
};

QPointer<MainWindow> mainWindow;
QPointer<ClientArea> client;
QPointer<QLabel> kanaIndicator;

// While the error report waits for its key, a click on the main window, its
// controls or its menu bar changes nothing: the mouse events and the menu's
// keyboard shortcuts never reach them. Typed keys still reach the client area.
class ClickBlocker : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !mainWindow || (w != mainWindow && !mainWindow->isAncestorOf(w))) return false;
        // An accepted override keeps a key from being taken as a shortcut.
        if (event->type() == QEvent::ShortcutOverride) event->accept();
        return true;
      }
      default: return false;
    }
  }
};

ClickBlocker* clickBlocker = nullptr;

QWidget* windowFor(WindowId window) {
  if (window == WindowId::MainForm) return mainWindow;
  return form2Widget();
}

}  // namespace

QWidget* mainWindowWidget() { return mainWindow; }

void kanaLockChanged() {
  if (kanaIndicator) kanaIndicator->setText(kanaLockCaption());
}

}  // namespace qt

void createMainWindow(const WindowLayout& layout, const std::vector<MenuEntry>& menu) {
  using namespace qt;
  if (mainWindow) {
    // A second main window replaces the first (tests build it again).
    destroyForm2();
    forgetControls(WindowId::MainForm);
    forgetMenuBar();
    delete mainWindow;
  }
  clearQueues();
  mainWindow = new MainWindow;
  mainWindow->setObjectName(QStringLiteral("MainForm"));
  mainWindow->setWindowTitle(QString::fromUtf8(layout.caption));
  mainWindow->setWindowIcon(programIcon());

  client = new ClientArea(mainWindow);
  QPalette navy = client->palette();
  navy.setColor(QPalette::Window, QColor(layout.background.r, layout.background.g, layout.background.b));
  client->setPalette(navy);
  client->setAutoFillBackground(true);
  mainWindow->setCentralWidget(client);

  buildMenuBar(mainWindow->menuBar(), menu);

  kanaIndicator = new QLabel(mainWindow);
  kanaIndicator->setObjectName(QStringLiteral("KanaLock"));
  kanaIndicator->setTextFormat(Qt::PlainText);
  kanaIndicator->setAccessibleDescription(QStringLiteral("kana lock"));
  kanaIndicator->setText(kanaLockCaption());
  mainWindow->statusBar()->addPermanentWidget(kanaIndicator);
  mainWindow->statusBar()->setSizeGripEnabled(false);
  watchSoundDevice(mainWindow->statusBar());

  buildControls(client, layout);

  // Restored, the client area has the design size; the window is shown
  // maximized by the program.
  mainWindow->resize(kDesignClientWidth, kDesignClientHeight + mainWindow->menuBar()->sizeHint().height() +
                                             mainWindow->statusBar()->sizeHint().height());
  mainWindow->move(std::max(0, layout.x), std::max(0, layout.y));
  placeControls(WindowId::MainForm, scaleFor(QSize(kDesignClientWidth, kDesignClientHeight)));
}

void createAndShowWindow(const WindowLayout& layout) {
  if (layout.id == WindowId::Form2) qt::createForm2(qt::mainWindowWidget(), layout);
}

bool windowExists(WindowId window) {
  if (window == WindowId::MainForm) return qt::mainWindow && !qt::mainWindow->closed;
  return qt::form2Exists();
}

void closeWindow(WindowId window) {
  if (window == WindowId::MainForm) {
    if (qt::mainWindow) qt::mainWindow->close();
    return;
  }
  qt::destroyForm2();
}

void showMaximized(WindowId window) {
  if (QWidget* w = qt::windowFor(window)) w->showMaximized();
}

void makeActive(WindowId window) {
  if (QWidget* w = qt::windowFor(window)) {
    // A minimized window comes back first: an active window must be seen.
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
  }
}

void focusWindow(WindowId window) {
  if (window == WindowId::MainForm) {
    if (qt::client) qt::client->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (QWidget* w = qt::windowFor(window)) w->setFocus(Qt::OtherFocusReason);
}

void printLine(WindowId window, const std::string& text) {
  if (window == WindowId::Form2) qt::printIntoForm2(qt::fromCp932(text));
}

void ignoreClicks(bool on) {
  // A press gives a control the focus before any filter sees it, and the
  // keys would then go to that control: while clicks are ignored no control
  // takes the focus, so the client area keeps it.
  static std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> focusPolicies;
  if (on && !qt::clickBlocker) {
    qt::clickBlocker = new qt::ClickBlocker;
    qApp->installEventFilter(qt::clickBlocker);
    for (qt::BuiltControl* c : qt::controlsOf(WindowId::MainForm)) {
      focusPolicies.emplace_back(c->widget, c->widget->focusPolicy());
      c->widget->setFocusPolicy(Qt::NoFocus);
    }
  } else if (!on && qt::clickBlocker) {
    qApp->removeEventFilter(qt::clickBlocker);
    delete qt::clickBlocker;
    qt::clickBlocker = nullptr;
    for (auto& [widget, policy] : focusPolicies)
      if (widget) widget->setFocusPolicy(policy);
    focusPolicies.clear();
  }
}

void resetPlatformForTests() {
  using namespace qt;
  ignoreClicks(false);
  destroyForm2();
  if (mainWindow) {
    forgetControls(WindowId::MainForm);
    forgetMenuBar();
    delete mainWindow;
  }
  clearQueues();
  setKanaLock(false);
  clearEndRequest();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sounded through KEYLARK's own audio output: a desktop's bell is often
// silent.
void beep() { audioBeep(); }

}  // namespace kl::platform
