// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh main window for each Qt test, and ways to find its widgets.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QWidget>

#include "runtime/runtime.h"
#include "seams/window.h"
#include "shell/layout.h"
#include "shell/reset_for_tests.h"

namespace kl {

class QtWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    platform::createMainWindow(mainFormLayout(), formMenu());
    drainQueues();
  }
  void TearDown() override {
    if (platform::windowExists(platform::WindowId::Form2)) platform::closeWindow(platform::WindowId::Form2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static void drainQueues() {
    while (platform::takeCommand()) {
    }
    while (platform::takeKey()) {
    }
  }

  static QWidget* widget(const char* name) {
    // Popups of the menu bar carry routing names, which may equal a
    // control's name (SPC).
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == QLatin1String(name) && !w->inherits("QMenu")) return w;
    return nullptr;
  }

  static QMainWindow* mainWindow() { return mainWindowOf(); }

 public:
  static QMainWindow* mainWindowOf() { return qobject_cast<QMainWindow*>(widget("MainForm")); }

 protected:

  // Shows the window with its client area (the controls' parent) at `size`.
  static void showAtClientSize(QSize size) {
    QMainWindow* w = mainWindow();
    w->show();
    for (int attempt = 0; attempt < 4 && w->centralWidget()->size() != size; ++attempt) {
      w->resize(w->size() + size - w->centralWidget()->size());
      QApplication::processEvents();
    }
    ASSERT_EQ(w->centralWidget()->size(), size);
  }

  // Shows and activates the window and gives its client area the focus, as
  // the program does before it waits for keys.
  static void focusClientArea() {
    QMainWindow* w = mainWindow();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    platform::focusWindow(platform::WindowId::MainForm);
    QApplication::processEvents();
    ASSERT_TRUE(widget("MainFormClient")->hasFocus());
  }

  // Collects the keys the window queued.
  static std::string queuedKeys() {
    std::string keys;
    while (auto k = platform::takeKey()) keys.push_back(static_cast<char>(*k));
    return keys;
  }
};

}  // namespace kl
