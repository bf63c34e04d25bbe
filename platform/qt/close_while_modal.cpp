// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's close box while a modal box is open. Qt drops a close
// request for a window that a modal dialog blocks, so the close box would do
// nothing until the box was answered. On X11 the request (WM_DELETE_WINDOW)
// is seen here before Qt drops it: the program's end is asked for, as the
// close box asks for it at any other time, and the open boxes are closed, so
// that the wait that showed them ends the program.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QTimer>
#include <cstring>

#include "runtime/failure.h"
#include "seams/event_loop.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"

namespace kl::platform::qt {
namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return atom;
}

class CloseWhileModal : public QAbstractNativeEventFilter {
 public:
  explicit CloseWhileModal(xcb_atom_t deleteWindow) : deleteWindow_(deleteWindow) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !QApplication::activeModalWidget()) return false;
    QWidget* main = mainWindowWidget();
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (!main || (event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (client->format != 32 || client->data.data32[0] != deleteWindow_ ||
        client->window != static_cast<xcb_window_t>(main->winId()))
      return false;
    requestEnd();
    // Not from inside the native event's dispatch: once it has returned.
    QTimer::singleShot(0, qApp, [] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->isModal())
          dialog->reject();
    });
    return true;
  }

 private:
  xcb_atom_t deleteWindow_;
};

}  // namespace

void watchCloseWhileModal() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;  // not X11: the close waits for the box
  static CloseWhileModal filter(atomNamed(x11->connection(), "WM_DELETE_WINDOW"));
  qApp->installNativeEventFilter(&filter);
}

void endIfCloseRequested() {
  if (endRequested()) throw ProgramEnd{};
}

}  // namespace kl::platform::qt
