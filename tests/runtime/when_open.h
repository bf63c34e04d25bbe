// SPDX-License-Identifier: GPL-3.0-or-later
// Answering a modal dialog in a Qt test: `answer` runs on the dialog of type
// T once it is up.
//
// Both timers belong to the application, so none outlives it, and they stop
// as soon as the dialog is answered. A test must never hang on a dialog it
// did not expect (a nested "file not found" box, say): after ten seconds
// every modal dialog is turned down and the test fails.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kl {

template <typename T>
void whenOpen(std::function<void(T*)> answer) {
  auto* poll = new QTimer(QCoreApplication::instance());
  auto* watchdog = new QTimer(poll);  // goes when the poll goes
  watchdog->setSingleShot(true);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      answer(dialog);
    }
  });
  QObject::connect(watchdog, &QTimer::timeout, poll, [poll] {
    poll->stop();
    poll->deleteLater();
    while (QWidget* modal = QApplication::activeModalWidget()) {
      ADD_FAILURE() << "a dialog was still open after ten seconds: " << modal->windowTitle().toStdString();
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      else modal->close();
      QApplication::processEvents();
      if (QApplication::activeModalWidget() == modal) break;
    }
  });
  poll->start(10);
  watchdog->start(10000);
}

}  // namespace kl
