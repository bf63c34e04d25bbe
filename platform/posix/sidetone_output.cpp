// SPDX-License-Identifier: GPL-3.0-or-later
// The sidetone's stream: a thread of its own, at the receive output's
// priority, that keeps a few milliseconds queued at the device and fills
// each small piece only once the device has room for it, so that a key-down
// taken by the source is in the very next piece the device plays.
//
// While the source has nothing to play (the key up, the tone fallen) the
// thread writes nothing and sleeps: the stream runs dry at the server, which
// costs nothing, and every key edge (key_edge_watch.h) wakes the thread,
// whose first pieces then start the stream again at once. Without a device
// (none opens, KEYLARK_AUDIO=silent, the device lost) the same fills are
// paced in real time and discarded, as the receive output does.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/audio_mutex.h"
#include "platform/posix/key_edge_watch.h"
#include "platform/posix/sound_device.h"
#include "platform/posix/thread_priority.h"
#include "seams/clock.h"
#include "seams/sidetone_output.h"

namespace kl::platform {
namespace {

constexpr int kRate = 48000;  // [Hz]
// Pieces of 2 ms, with 8 ms queued at the server while it sounds: the key-up
// of a sounding mark waits at most one piece for its fill and then the queue
// ahead of it (docs/PERFORMANCE.md has the figures).
constexpr int kFillFrames = 96;                       // [frames]
constexpr int kDeviceBufferFrames = 4 * kFillFrames;  // [frames]
// The silent stand-in paces whole buffers rather than pieces: nobody hears
// it, and it wakes less.
constexpr int kSilentFillFrames = 480;             // [frames]
constexpr std::int64_t kCatchUpLimitUs = 100000;   // the stand-in this far behind: start afresh [us]

struct Sidetone {
  AudioMutex lock;  // everything below (the program thread and the sidetone's share it)
  std::condition_variable_any changed;
  std::thread thread;
  bool running = false;
  bool opened = false;  // the thread has tried its device
  bool woken = false;   // an edge came since the source was last found idle
  AudioFill fill = nullptr;
  void* user = nullptr;
  AudioFormat format{kRate, kFillFrames, kDeviceBufferFrames, true, kDeviceBufferFrames};
  AudioClock clock;
};

Sidetone& sidetone() {
  static Sidetone s;
  return s;
}

bool audioAsked(const char* choice) {
  const char* wanted = std::getenv("KEYLARK_AUDIO");
  return wanted && std::strcmp(wanted, choice) == 0;
}

void sleepUntilUs(std::int64_t deadlineUs) {
  timespec t{static_cast<time_t>(deadlineUs / 1000000), static_cast<long>(deadlineUs % 1000000) * 1000};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}

// The thread's own state.
struct SidetoneThread {
  std::vector<float> buffer = std::vector<float>(kSilentFillFrames);
  posix::SoundDevice device;
  std::int64_t position = 0;               // frame count of the next fill
  std::int64_t paceUs = 0, paceFrame = 0;  // the stand-in: frame paceFrame is due at paceUs
  bool hasDevice() const { return device.kind != posix::SoundDevice::None; }
};

// A key edge: the thread sleeping through an idle source sounds it.
void wakeOnEdge() {
  Sidetone& s = sidetone();
  std::lock_guard<AudioMutex> hold(s.lock);
  s.woken = true;
  s.changed.notify_all();
}

// Takes the source for the next fill; with `idle` (the source had nothing
// to play) sleeps first until an edge comes. False when the output stops.
bool nextFill(bool idle, AudioFill& fill, void*& user) {
  Sidetone& s = sidetone();
  std::unique_lock<AudioMutex> hold(s.lock);
  if (idle) {
    // The stream runs dry from here: its clock says nothing until it plays.
    s.clock.known = false;
    s.changed.wait(hold, [&] { return s.woken || !s.running; });
  }
  s.woken = false;
  fill = s.fill;
  user = s.user;
  return s.running;
}

void setClock(std::int64_t frame, std::int64_t atUs, int latencyFrames, bool silent) {
  Sidetone& s = sidetone();
  std::lock_guard<AudioMutex> hold(s.lock);
  s.clock = {true, frame, atUs, kRate};
  s.format.latencyFrames = latencyFrames;
  s.format.silent = silent;
}

void openDevice(SidetoneThread& t) {
  std::string why;
  const bool opened =
      !audioAsked("silent") && posix::openSoundDevice(t.device, kRate, kFillFrames, kDeviceBufferFrames,
                                                      audioAsked("alsa"), why, posix::StreamRole::Sidetone);
  if (!opened && !audioAsked("silent"))
    std::fprintf(stderr, "keylark: no sound device could be opened for the sidetone (%s); keying silently\n",
                 why.c_str());
  Sidetone& s = sidetone();
  std::lock_guard<AudioMutex> hold(s.lock);
  s.format.silent = !opened;
  s.format.bufferFrames = opened ? kFillFrames : kSilentFillFrames;
  s.format.aheadFrames = opened ? t.device.bufferFrames : kSilentFillFrames;
  s.opened = true;
  s.changed.notify_all();
}

void loseDevice(SidetoneThread& t, const std::string& why) {
  posix::closeSoundDevice(t.device);
  std::fprintf(stderr, "keylark: the sidetone's sound device was lost (%s); keying on silently\n", why.c_str());
  t.paceUs = monotonicUs();
  t.paceFrame = t.position;
  std::lock_guard<AudioMutex> hold(sidetone().lock);
  sidetone().format.bufferFrames = kSilentFillFrames;
  sidetone().format.aheadFrames = kSilentFillFrames;
}

// True while the source has something to play.
bool fillFrom(SidetoneThread& t, AudioFill fill, void* user, int frames) {
  std::fill_n(t.buffer.begin(), frames, 0.0f);
  const bool active = fill && fill(t.buffer.data(), frames, t.position, user);
  for (int i = 0; i < frames; ++i) t.buffer[i] = std::clamp(t.buffer[i], -1.0f, 1.0f);
  return active;
}

// One piece to the device, asked of the source only once the device has
// room for it; false when the device is gone. `active` is what the source
// said of it.
bool playPiece(SidetoneThread& t, AudioFill fill, void* user, bool& active) {
  std::string why;
  static const std::atomic<bool> neverAbandoned{false};  // a piece is written whole
  if (posix::awaitSoundDeviceRoom(t.device, kFillFrames, why) < 0) {
    loseDevice(t, why);
    return false;
  }
  active = fillFrom(t, fill, user, kFillFrames);
  if (!posix::writeSoundDevice(t.device, t.buffer.data(), kFillFrames, neverAbandoned, why)) {
    loseDevice(t, why);
    return false;
  }
  t.position += kFillFrames;
  const std::int64_t delayUs = posix::soundDeviceDelayUs(t.device);
  if (delayUs >= 0) setClock(t.position, monotonicUs() + delayUs, static_cast<int>(delayUs * kRate / 1000000), false);
  return true;
}

// The stand-in: the fill of [position, position + n) happens when
// `position` is due, and its end is "at the speaker" at its deadline.
bool paceSilently(SidetoneThread& t, AudioFill fill, void* user) {
  const bool active = fillFrom(t, fill, user, kSilentFillFrames);
  t.position += kSilentFillFrames;
  std::int64_t deadline = t.paceUs + (t.position - t.paceFrame) * 1000000 / kRate;
  setClock(t.position, deadline, kSilentFillFrames, true);
  const std::int64_t nowUs = monotonicUs();
  if (nowUs - deadline > kCatchUpLimitUs) {
    t.paceUs = nowUs;
    t.paceFrame = t.position;
    deadline = nowUs;
  }
  sleepUntilUs(deadline);
  return active;
}

void run() {
  // The receive output's priority, by the same way: a key heard late is as
  // bad as a play that breaks. Its notice, if any, is the receive output's.
  posix::raiseThreadPriority(posix::systemPriorityCalls());
  SidetoneThread t;
  openDevice(t);
  t.paceUs = monotonicUs();
  AudioFill fill = nullptr;
  void* user = nullptr;
  bool idle = false;
  std::int64_t quietFrames = 0;  // filled since the source last had something
  while (nextFill(idle, fill, user)) {
    if (idle) {
      // Woken from idle: the stand-in paces from now.
      t.paceUs = monotonicUs();
      t.paceFrame = t.position;
      quietFrames = 0;
      idle = false;
    }
    bool active = false;
    if (t.hasDevice() && playPiece(t, fill, user, active)) {
      // Idle once the device's whole buffer after the last sound is
      // silence, so that the tail has played out.
      // ALSA is kept running: an underrun there is an error to recover
      // from, after which a plugin may drop what it held, and a device
      // stopped and started again takes its start threshold's time.
      quietFrames = active ? 0 : quietFrames + kFillFrames;
      idle = quietFrames >= t.device.bufferFrames && t.device.kind == posix::SoundDevice::Pulse;
      continue;
    }
    idle = !paceSilently(t, fill, user);
  }
  if (t.hasDevice()) posix::closeSoundDevice(t.device);
}

}  // namespace

AudioFormat startSidetoneOutput(AudioFill fill, void* user) {
  Sidetone& s = sidetone();
  std::unique_lock<AudioMutex> hold(s.lock);
  if (!s.running) {
    s.fill = fill;
    s.user = user;
    s.running = true;
    s.opened = false;
    s.clock = {};
    s.woken = false;
    posix::keyEdgeWatcher.store(wakeOnEdge);
    s.thread = std::thread(run);
  }
  // The answer (a device or the stand-in) is what the caller plans with.
  s.changed.wait_for(hold, std::chrono::seconds(5), [&] { return s.opened; });
  return s.format;
}

void stopSidetoneOutput() {
  Sidetone& s = sidetone();
  std::thread thread;
  {
    std::lock_guard<AudioMutex> hold(s.lock);
    if (!s.running) return;
    s.running = false;
    posix::keyEdgeWatcher.store(nullptr);
    s.changed.notify_all();
    thread = std::move(s.thread);
  }
  if (thread.joinable()) thread.join();
  std::lock_guard<AudioMutex> hold(s.lock);
  s.fill = nullptr;
  s.user = nullptr;
  s.clock = {};
  s.format = AudioFormat{kRate, kFillFrames, kDeviceBufferFrames, true, kDeviceBufferFrames};
}

bool sidetoneOutputRunning() {
  std::lock_guard<AudioMutex> hold(sidetone().lock);
  return sidetone().running;
}

AudioClock sidetoneClock() {
  std::lock_guard<AudioMutex> hold(sidetone().lock);
  return sidetone().clock;
}

}  // namespace kl::platform
