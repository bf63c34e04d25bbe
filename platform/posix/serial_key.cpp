// SPDX-License-Identifier: GPL-3.0-or-later
// The serial key: a thread of its own sleeps in TIOCMIWAIT on the key's
// lines, reads them (TIOCMGET) each time it wakes and hands every moved line
// on as an edge stamped with the monotonic clock at the wake.
//
// TIOCMIWAIT has no time limit, and closing the descriptor does not wake it
// on every driver, so the thread is woken by a signal of its own, installed
// without SA_RESTART so that the wait returns EINTR: to stop (sent again
// until the thread has gone, as one could land just before the wait began),
// and from a timer of the thread's own when a line that bounced must be read
// again (serial_lines.h).
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/posix/serial_key_open.h"
#include "platform/posix/serial_lines.h"
#include "platform/posix/serial_wait.h"
#include "seams/clock.h"
#include "seams/key_input.h"

#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace kl::platform {
namespace {

int wakeSignal() { return SIGRTMAX - 3; }

void onWakeSignal(int) {}

// Once a process: the signal interrupts (never restarts) what it lands in.
void installWakeSignal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = onWakeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(wakeSignal(), &action, nullptr);
  });
}

struct SerialKey {
  int fd = -1;
  std::string device;
  SerialKeyInput input;
  posix::SerialLinesState lines;  // the thread's once it runs
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::mutex lock;
  std::condition_variable ended;
  bool finished = false;
};

// Left to the process's end if never closed: a thread still running then
// must not be joined by a static destructor (std::thread would abort).
SerialKey* current = nullptr;

// The receiver's calls are not interrupted by the wake signal: it arrives
// again when the wait has begun (the timer repeats, a stop is sent again).
void handAll(const std::vector<KeyEdge>& edges) {
  if (edges.empty()) return;
  sigset_t wake, before;
  sigemptyset(&wake);
  sigaddset(&wake, wakeSignal());
  pthread_sigmask(SIG_BLOCK, &wake, &before);
  for (const KeyEdge& edge : edges) handKeyEdge(edge);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// The thread's timer fires the wake signal at `atUs` [monotonicUs] and every
// millisecond after, until disarmed: one that lands before the wait began
// is followed by the next.
void armTimer(timer_t timer, std::optional<std::int64_t> atUs) {
  itimerspec when {};
  if (atUs) {
    when.it_value.tv_sec = static_cast<time_t>(*atUs / 1000000);
    when.it_value.tv_nsec = static_cast<long>(*atUs % 1000000 * 1000);
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    when.it_interval.tv_nsec = 1000000;
  }
  timer_settime(timer, atUs ? TIMER_ABSTIME : 0, &when, nullptr);
}

struct Port {
  int fd;
  timer_t timer;
  bool haveTimer;
};

const posix::SerialWaitCalls kPortCalls{
    [](int mask, void* user) { return ioctl(static_cast<Port*>(user)->fd, TIOCMIWAIT, mask) == 0 ? 0 : errno; },
    [](int& word, void* user) { return ioctl(static_cast<Port*>(user)->fd, TIOCMGET, &word) == 0 ? 0 : errno; },
    [](std::optional<std::int64_t> atUs, void* user) {
      const Port* port = static_cast<Port*>(user);
      if (port->haveTimer) armTimer(port->timer, atUs);
    },
    [](void*) { return monotonicUs(); },
    [](const std::vector<KeyEdge>& edges, void*) { handAll(edges); },
    nullptr,
};

void listen(SerialKey* key) {
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, wakeSignal());
  pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);

  sigevent toThread {};
  toThread.sigev_notify = SIGEV_THREAD_ID;
  toThread.sigev_signo = wakeSignal();
  toThread.sigev_notify_thread_id = static_cast<pid_t>(syscall(SYS_gettid));
  Port port{key->fd, {}, false};
  port.haveTimer = timer_create(CLOCK_MONOTONIC, &toThread, &port.timer) == 0;
  posix::SerialWaitCalls calls = kPortCalls;
  calls.user = &port;
  if (listenSerialLines(key->lines, key->device, key->stopping, calls) != 0) {
    // Closed at once: a USB adapter's device number stays taken while it
    // is held open, and a replugged adapter would come back under another
    // name.
    close(key->fd);
    key->fd = -1;
  }
  if (port.haveTimer) timer_delete(port.timer);
  std::lock_guard<std::mutex> hold(key->lock);
  key->finished = true;
  key->ended.notify_all();
}

}  // namespace

std::vector<std::string> serialKeyPorts() { return posix::serialDevicesUnder("/dev", "/sys/class/tty"); }

bool openSerialKey(const SerialKeyInput& input, std::string& why) {
  closeSerialKey();
  auto key = std::make_unique<SerialKey>();
  int word = 0;
  key->fd = posix::openSerialDevice(input.device, word, why);
  if (key->fd < 0) return false;
  const int feed = TIOCM_DTR | TIOCM_RTS;
  if (ioctl(key->fd, TIOCMBIS, &feed) != 0 || ioctl(key->fd, TIOCMGET, &word) != 0) {
    why = posix::serialRaiseFailure(input.device, errno);
    close(key->fd);
    return false;
  }
  key->device = input.device;
  key->input = input;
  startSerialLines(key->lines, input, word);
  installWakeSignal();
  key->thread = std::thread(listen, key.get());
  current = key.release();
  why.clear();
  return true;
}

void closeSerialKey() {
  if (!current) return;
  current->stopping.store(true);
  {
    std::unique_lock<std::mutex> hold(current->lock);
    while (!current->finished) {
      pthread_kill(current->thread.native_handle(), wakeSignal());
      current->ended.wait_for(hold, std::chrono::milliseconds(2));
    }
  }
  current->thread.join();
  if (current->fd >= 0) close(current->fd);
  delete current;
  current = nullptr;
}

}  // namespace kl::platform
