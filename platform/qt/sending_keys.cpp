// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's sending keys: while a lesson listens to the key, the
// keys and buttons that can be its contacts are taken before the window
// types them and handed on with the events' own times. A filter on the
// whole application, so that they are taken wherever the focus is in the
// main window; a dialog over it keeps its own keys.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/qt/key_event_time.h"
#include "platform/qt/sending_key_of.h"
#include "platform/qt/window_internal.h"
#include "seams/window.h"

namespace kl::platform {
namespace {

SendingKeyReceiver receiver = nullptr;

bool inMainWindow(QObject* watched) {
  auto* w = qobject_cast<QWidget*>(watched);
  QWidget* main = qt::mainWindowWidget();
  return w && main && (w == main || main->isAncestorOf(w));
}

class SendingKeys : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!receiver || !inMainWindow(watched)) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const std::optional<SendingKey> sending = qt::sendingKeyOf(*key);
        if (!sending) return false;
        // A held key is one key-down: its repeats are taken, and nothing.
        if (!key->isAutoRepeat()) receiver(*sending, event->type() == QEvent::KeyPress, qt::keyEventTimeUs(*key));
        return true;
      }
      case QEvent::ShortcutOverride:
        // Ctrl and the brackets key; they start no shortcut meanwhile.
        if (qt::sendingKeyOf(*static_cast<QKeyEvent*>(event))) {
          event->accept();
          return true;
        }
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Over the display only: the menu and the buttons keep their clicks.
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->objectName() != QStringLiteral("Text10")) return false;
        const std::optional<SendingKey> sending = qt::sendingKeyOf(mouse->button());
        if (!sending) return false;
        receiver(*sending, event->type() == QEvent::MouseButtonPress, qt::keyEventTimeUs(*mouse));
        return true;
      }
      default:
        return false;
    }
  }
};

QPointer<SendingKeys> filter;

}  // namespace

void setSendingKeys(SendingKeyReceiver r) {
  receiver = r;
  if (r && !filter) {
    filter = new SendingKeys;
    qApp->installEventFilter(filter);
  } else if (!r && filter) {
    qApp->removeEventFilter(filter);
    delete filter;
  }
}

}  // namespace kl::platform
