// SPDX-License-Identifier: GPL-3.0-or-later
// The program thread is Qt's GUI thread: every wait runs Qt's event loop
// until something happens (see docs/ARCHITECTURE.md).
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>
#include <atomic>

#include "seams/app.h"
#include "seams/audio_output.h"
#include "seams/clock.h"
#include "seams/event_loop.h"
#include "platform/qt/qt_internal.h"
#include "seams/window.h"

namespace kl::platform {
namespace {

QApplication* application = nullptr;
std::atomic<QAbstractEventDispatcher*> dispatcher{nullptr};
std::atomic<bool> ended{false};
std::atomic<std::uint64_t> wakes{0};  // every wake posted so far

}  // namespace

void startPlatform(int& argc, char** argv) {
  application = new QApplication(argc, argv);
  // The program decides when it ends (QUIT, or closing the main window).
  QApplication::setQuitOnLastWindowClosed(false);
  // The desktop entry's name, so that a Wayland desktop finds its icon and
  // name for the window; the icon also serves the dialogs.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.keylark.keylark"));
  QApplication::setWindowIcon(qt::programIcon());
  dispatcher.store(QAbstractEventDispatcher::instance());
  qt::watchCloseWhileModal();
}

void paintNow() {
  // The widgets' pending repaints, delivered now rather than at the next
  // wait; the window system is then given them at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  QGuiApplication::sync();
}

void stopPlatform() {
  stopAudioOutput();
  dispatcher.store(nullptr);
  delete application;
  application = nullptr;
}

void pumpEvents(std::optional<std::int64_t> deadlineMs) {
  // The program thread never returns to an outer event loop, so deferred
  // deletions are delivered here, at the outermost level, before each wait.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (ended.load()) return;
  if (!deadlineMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return;
  }
  const std::int64_t remaining = *deadlineMs - monotonicMs();
  if (remaining <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  QTimer deadline;
  deadline.setTimerType(Qt::PreciseTimer);
  deadline.setSingleShot(true);
  deadline.start(static_cast<int>(std::min<std::int64_t>(remaining, 1 << 30)));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void postWake() { qt::wakeProgramThread(); }

bool endRequested() { return ended.load(); }

namespace qt {

void requestEnd() {
  ended.store(true);
  wakeProgramThread();
}

void clearEndRequest() { ended.store(false); }

void wakeProgramThread() {
  // wakeUp() is thread-safe and allocates nothing, so the audio thread may
  // call it.
  wakes.fetch_add(1, std::memory_order_relaxed);
  if (QAbstractEventDispatcher* d = dispatcher.load()) d->wakeUp();
}

std::uint64_t wakesPosted() { return wakes.load(std::memory_order_relaxed); }

}  // namespace qt
}  // namespace kl::platform
