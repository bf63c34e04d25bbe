// SPDX-License-Identifier: GPL-3.0-or-later
// The audio output: one audio thread that fills buffers from the source and
// writes them to the sound device (sound_device.h), or, without a device,
// paces the same fills on absolute deadlines and discards them (the silent
// real-time output). It keeps the audio clock, notices a lost device, stops
// pulling when the source has long been idle, and mixes the window's beep.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "runtime/audio_mutex.h"
#include "seams/audio_output.h"
#include "seams/clock.h"
#include "seams/event_loop.h"
#include "runtime/key_edge.h"
#include "platform/posix/play_depth.h"
#include "platform/posix/sound_device.h"
#include "platform/posix/thread_priority.h"

namespace kl::platform {
namespace {

constexpr int kRate = 48000;                 // [Hz]
// Fills of 1024 frames (21.3 ms) into a device buffer of three fills
// (64 ms): what a busy machine needs, measured by bench/, and still short
// enough for the display to keep up with the ear (see sound_service.h).
constexpr int kFillFrames = 1024;            // [frames]
constexpr int kDeviceBufferFrames = 3 * kFillFrames;  // [frames]
constexpr int kDefaultIdleLimitMs = 3000;    // the source idle this long: stop pulling [ms]
constexpr std::int64_t kCatchUpLimitUs = 100000;  // silent output this far behind: start afresh [us]
// A stream just opened waits this long for the sound it was opened for
// before its first fill [ms] (see awaitFirstSound).
constexpr int kFirstSoundWaitMs = 100;

// The beep of the window layer (its pitch, length, gap and level are
// audio_output.h's).
constexpr double kBeepEdgeSeconds = 0.01;   // raised-cosine rise and fall [s]

struct Output {
  AudioMutex lock;                 // everything below but the atomics
  std::condition_variable_any changed;
  std::thread thread;
  bool running = false;
  AudioFill fill = nullptr;
  void* user = nullptr;
  AudioFormat format{kRate, kFillFrames, kDeviceBufferFrames, true};
  AudioClock clock;
  bool wakeAsked = false;          // leave the idle state
  bool deviceAsked = false;        // try to open a device (again)
  int deviceAttempts = 0;          // attempts finished, for a caller waiting on one
  int idleLimitMs = kDefaultIdleLimitMs;
  int deviceBufferFrames = kDeviceBufferFrames;
  bool noDeviceReported = false;   // the one message for "no device at start"
  SoundDeviceWatcher watcher = nullptr;
  std::atomic<int> beepsWaiting{0};
  std::atomic<bool> dropAsked{false};  // drop what the device holds before the next fill
  std::atomic<bool> renderAgainAsked{false};  // and fill again from the frame it would have played next
  std::atomic<std::int64_t> leastHeldUs{-1};
};

Output& output() {
  static Output o;
  return o;
}

// KEYLARK_AUDIO=silent: no device at all; KEYLARK_AUDIO=alsa: ALSA's default
// device even where a sound server answers.
bool audioAsked(const char* choice) {
  const char* wanted = std::getenv("KEYLARK_AUDIO");
  return wanted && std::strcmp(wanted, choice) == 0;
}
bool silentAsked() { return audioAsked("silent"); }

// Tells the window whether sound reaches a device (audio thread, no lock held).
void tellDeviceState(SoundDeviceState state) {
  SoundDeviceWatcher watcher = nullptr;
  {
    std::lock_guard<AudioMutex> hold(output().lock);
    watcher = output().watcher;
  }
  if (watcher && !silentAsked()) watcher(state);
}

// --- the beep (audio thread) ---------------------------------------------------
struct BeepState {
  std::int64_t frame = -1;   // frames into the current beep and its gap; -1 none
  double phase = 0;          // [cycles]
};

// Mixes the beeps waiting into `out`; true while one sounds.
bool mixBeep(BeepState& beep, float* out, int frames) {
  const double edgeFrames = kBeepEdgeSeconds * kRate;
  const std::int64_t beepFrames = static_cast<std::int64_t>(kBeepSeconds * kRate);
  const std::int64_t cycleFrames = beepFrames + static_cast<std::int64_t>(kBeepGapSeconds * kRate);
  // Keyed down and up half an edge inside the beep, so that it rises from
  // its first frame and is silent from its last.
  const double down = edgeFrames / 2, up = static_cast<double>(beepFrames) - edgeFrames / 2;
  std::atomic<int>& waiting = output().beepsWaiting;
  for (int i = 0; i < frames; ++i) {
    if (beep.frame < 0) {
      int left = waiting.load(std::memory_order_relaxed);
      while (left > 0 && !waiting.compare_exchange_weak(left, left - 1)) {
      }
      if (left <= 0) return false;
      beep.frame = 0;
      beep.phase = 0;
    }
    if (beep.frame < beepFrames) {
      const double level = keyedLevel(static_cast<double>(beep.frame), down, up, edgeFrames);
      out[i] += static_cast<float>(kBeepLevel * level * std::sin(2 * std::numbers::pi * beep.phase));
      beep.phase += kBeepHz / kRate;
      beep.phase -= std::floor(beep.phase);
    }
    if (++beep.frame >= cycleFrames) beep.frame = -1;
  }
  return true;
}

// --- the audio thread ----------------------------------------------------------
void sleepUntilUs(std::int64_t deadlineUs) {
  timespec t{static_cast<time_t>(deadlineUs / 1000000), static_cast<long>(deadlineUs % 1000000) * 1000};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}

std::atomic<bool> priorityAsked{true};  // false: measurements of the thread at normal priority

// Only the audio thread is raised; the line is said once a process, and only
// when the thread got nothing.
void raisePriority() {
  if (!priorityAsked.load()) return;
  static std::atomic<bool> said{false};
  const std::string notice = posix::priorityNotice(posix::raiseThreadPriority(posix::systemPriorityCalls()));
  if (!notice.empty() && !said.exchange(true)) std::fputs(notice.c_str(), stderr);
}

void setClock(std::int64_t frame, std::int64_t atUs, int latencyFrames, bool silent) {
  Output& o = output();
  bool first = false;
  {
    std::lock_guard<AudioMutex> hold(o.lock);
    first = !o.clock.known;
    o.clock = {true, frame, atUs, kRate};
    o.format.latencyFrames = latencyFrames;
    o.format.silent = silent;
  }
  // A wait that needed the clock to know when something is heard re-reads it.
  if (first) postWake();
}

// What the audio thread keeps between its steps.
struct AudioThread {
  std::vector<float> buffer = std::vector<float>(kFillFrames);
  posix::SoundDevice device;
  BeepState beep;
  bool lost = false;               // the device went away; reported once
  std::int64_t position = 0;       // frame count of the next fill
  std::int64_t paceUs = 0, paceFrame = 0;  // silent output: frame paceFrame is due at paceUs
  std::int64_t idleFrames = 0;     // frames filled since the source last had something
  posix::PlayDepth depth;          // the device's buffer over this play
  int ownBufferFrames = kDeviceBufferFrames;  // what a play starts with [frames]
  bool hasDevice() const { return device.kind != posix::SoundDevice::None; }
};

// What the program asked of the thread since the last fill.
struct Orders {
  AudioFill fill = nullptr;
  void* user = nullptr;
  bool tryDevice = false;
};

// The silent output paces from here: the next fill is due now.
void restartPace(AudioThread& t) {
  t.paceUs = monotonicUs();
  t.paceFrame = t.position;
}

// Long idle: lets the device go and sleeps until woken. False when the
// output is stopped meanwhile.
bool idleUntilWoken(AudioThread& t, std::unique_lock<AudioMutex>& hold) {
  Output& o = output();
  hold.unlock();
  if (t.hasDevice()) posix::closeSoundDevice(t.device);
  hold.lock();
  o.clock.known = false;
  o.changed.wait(hold, [&] { return o.wakeAsked || !o.running || o.beepsWaiting.load() > 0; });
  if (!o.running) return false;
  o.deviceAsked = true;  // a device that came back is used from here
  t.idleFrames = 0;
  return true;
}

// Takes what the program asked for; false when the output is to stop.
bool takeOrders(AudioThread& t, Orders& orders) {
  Output& o = output();
  std::unique_lock<AudioMutex> hold(o.lock);
  if (!o.running) return false;
  const bool longIdle = t.idleFrames >= std::int64_t{o.idleLimitMs} * kRate / 1000 && !o.wakeAsked &&
                        o.beepsWaiting.load() == 0;
  if (longIdle && !idleUntilWoken(t, hold)) return false;
  o.wakeAsked = false;
  orders.tryDevice = o.deviceAsked && !t.hasDevice();
  o.deviceAsked = false;
  orders.fill = o.fill;
  orders.user = o.user;
  return true;
}

// The device went away: closed, said once, and the silent output takes over.
void loseDevice(AudioThread& t, const std::string& why) {
  posix::closeSoundDevice(t.device);
  if (!t.lost) {
    std::fprintf(stderr, "keylark: the sound device was lost (%s); playing on silently in real time\n",
                 why.c_str());
    tellDeviceState(SoundDeviceState::Lost);
  }
  t.lost = true;
  restartPace(t);
}

// A fresh stream may lose the start of what it is given while the server
// takes it up: a sink that had rendered ahead of the speaker before the
// stream came takes back (rewinds) only part of that, and the start of the
// first mark can fall into the rest (measured on the null sink: most of a
// millisecond of the first dit with no silence first). One fill of silence
// first, and the first mark is heard whole; more would only delay it.
// A stream more than twice as deep as our own buffer (a user's PULSE_LATENCY_MSEC, a
// wireless headset) goes to a sink that renders further ahead of it, and
// one fill was seen too little there (a mark lost in a 250 ms stream, in
// one run of a few): such a stream is primed with its whole buffer, as a deep
// stream delays the first mark by that much anyway.
void primeWithSilence(AudioThread& t) {
  std::fill(t.buffer.begin(), t.buffer.end(), 0.0f);
  std::string why;
  static const std::atomic<bool> neverAbandoned{false};  // the silence is written whole
  const int primeFrames = t.device.bufferFrames > 2 * kDeviceBufferFrames ? t.device.bufferFrames : kFillFrames;
  for (int silence = 0; silence < primeFrames; silence += kFillFrames)
    if (!posix::writeSoundDevice(t.device, t.buffer.data(), kFillFrames, neverAbandoned, why)) {
      loseDevice(t, why);
      return;
    }
}

// A stream is opened by the start of a play (OpenSound), a moment before the
// play's notes are queued (StartSound). Filled at once, the fresh stream's
// buffer would take that moment's silence, a whole buffer of it, and the
// first mark would come after it; so the first fill waits for the sound
// (a wake, a beep) or, for an opening with nothing queued soon, a short time.
// The stream does not start before it is given its first buffer, so nothing
// runs short meanwhile.
void awaitFirstSound() {
  Output& o = output();
  std::unique_lock<AudioMutex> hold(o.lock);
  o.changed.wait_for(hold, std::chrono::milliseconds(kFirstSoundWaitMs),
                     [&] { return o.wakeAsked || !o.running || o.beepsWaiting.load() > 0 || o.dropAsked.load(); });
}

// Tries to open a device; counts the attempt for whoever waits on it.
void openDevice(AudioThread& t) {
  Output& o = output();
  int bufferFrames = kDeviceBufferFrames;
  {
    std::lock_guard<AudioMutex> hold(o.lock);
    bufferFrames = o.deviceBufferFrames;
  }
  std::string why;
  const bool opened = !silentAsked() &&
                      posix::openSoundDevice(t.device, kRate, kFillFrames, bufferFrames, audioAsked("alsa"), why);
  // A play starts at the stream's own buffer (the device is let go when
  // the output goes idle, which ends the play).
  t.ownBufferFrames = opened ? t.device.bufferFrames : bufferFrames;
  t.depth = posix::startPlayDepth(t.ownBufferFrames, opened ? posix::soundDeviceUnderflows(t.device) : 0);
  bool tellMissing = false;
  {
    std::lock_guard<AudioMutex> hold(o.lock);
    if (!opened && !silentAsked() && !o.noDeviceReported && !t.lost) {
      o.noDeviceReported = true;
      tellMissing = true;
      std::fprintf(stderr, "keylark: no sound device could be opened (%s); playing silently in real time\n",
                   why.c_str());
    }
    if (opened) o.noDeviceReported = false;
    o.format.silent = !opened;
    // The silent output takes one fill at a time.
    o.format.aheadFrames = opened ? t.device.bufferFrames : kFillFrames;
    o.clock.known = false;
    ++o.deviceAttempts;
    o.changed.notify_all();
  }
  if (opened) {
    // Sound is back (or there for the first time since it was missing).
    tellDeviceState(SoundDeviceState::Playing);
    t.lost = false;
    o.dropAsked.store(false);  // a fresh stream holds nothing to drop
    primeWithSilence(t);
    if (t.hasDevice()) awaitFirstSound();
  } else if (tellMissing) {
    tellDeviceState(SoundDeviceState::Missing);
  }
  restartPace(t);
}

// A play left in the middle: what the device still holds is dropped before
// the next fill, so nothing more of it reaches the speaker.
void dropIfAsked(AudioThread& t) {
  Output& o = output();
  if (!o.dropAsked.load()) return;
  const bool again = o.renderAgainAsked.exchange(false);
  o.dropAsked.store(false);
  if (!t.hasDevice()) return;
  const int dropped = posix::flushSoundDevice(t.device);
  // What was dropped, and what an abandoned write left out, is filled again.
  if (again) t.position = std::max<std::int64_t>(0, t.position - t.device.unwrittenFrames - dropped);
  t.device.unwrittenFrames = 0;
}

// The next fill from the source, with the beep over it; sets the idle count.
void fillBuffer(AudioThread& t, const Orders& orders) {
  std::fill(t.buffer.begin(), t.buffer.end(), 0.0f);
  bool active = orders.fill && orders.fill(t.buffer.data(), kFillFrames, t.position, orders.user);
  if (t.hasDevice()) {
    active = mixBeep(t.beep, t.buffer.data(), kFillFrames) || active;
  } else {
    output().beepsWaiting.store(0);  // nothing to hear them on
  }
  for (float& sample : t.buffer) sample = std::clamp(sample, -1.0f, 1.0f);
  t.idleFrames = active ? 0 : t.idleFrames + kFillFrames;
}

// What the device still held ahead of the speaker as this fill came.
void noteMargin(std::int64_t nowUs) {
  Output& o = output();
  std::int64_t aheadUs = -1;
  {
    std::lock_guard<AudioMutex> hold(o.lock);
    if (!o.clock.known) return;
    aheadUs = std::max<std::int64_t>(0, o.clock.monotonicUs - nowUs);
  }
  std::int64_t least = o.leastHeldUs.load(std::memory_order_relaxed);
  while ((least < 0 || aheadUs < least) && !o.leastHeldUs.compare_exchange_weak(least, aheadUs)) {
  }
}

// The server said the stream ran dry during this play: the buffer deepens
// for the rest of it (play_depth.h), said once a run on standard error.
void deepenIfStarved(AudioThread& t) {
  if (!posix::deepenOnUnderflow(t.depth, t.ownBufferFrames, posix::soundDeviceUnderflows(t.device))) return;
  if (!posix::deepenSoundDevice(t.device, t.depth.frames)) return;
  static std::atomic<bool> said{false};
  if (!said.exchange(true))
    std::fprintf(stderr,
                 "keylark: the sound ran dry (the machine is busy); the output holds %d ms of sound for the rest of "
                 "this play\n",
                 static_cast<int>(std::int64_t{t.depth.frames} * 1000 / kRate));
  Output& o = output();
  std::lock_guard<AudioMutex> hold(o.lock);
  o.format.aheadFrames = t.device.bufferFrames;
}

// Hands the fill to the device and moves the audio clock; false when the
// device is gone.
bool writeFill(AudioThread& t) {
  noteMargin(monotonicUs());
  std::string why;
  if (posix::writeSoundDevice(t.device, t.buffer.data(), kFillFrames, output().dropAsked, why)) {
    t.position += kFillFrames;
    const std::int64_t nowUs = monotonicUs();
    const std::int64_t delayUs = posix::soundDeviceDelayUs(t.device);
    if (delayUs >= 0) setClock(t.position, nowUs + delayUs, static_cast<int>(delayUs * kRate / 1000000), false);
    deepenIfStarved(t);
    return true;
  }
  loseDevice(t, why);
  return false;
}

// The silent output: the fill of [position, position + n) happens when
// `position` is due, and its end is "at the speaker" at its deadline.
void paceSilently(AudioThread& t) {
  t.position += kFillFrames;
  std::int64_t deadline = t.paceUs + (t.position - t.paceFrame) * 1000000 / kRate;
  setClock(t.position, deadline, kFillFrames, true);
  const std::int64_t nowUs = monotonicUs();
  if (nowUs - deadline > kCatchUpLimitUs) {
    // The machine was suspended or stalled: go on from now, without a burst.
    t.paceUs = nowUs;
    t.paceFrame = t.position;
    deadline = nowUs;
  }
  sleepUntilUs(deadline);
}

void run() {
  raisePriority();
  AudioThread t;
  restartPace(t);
  Orders orders;
  while (takeOrders(t, orders)) {
    if (orders.tryDevice) openDevice(t);
    dropIfAsked(t);
    fillBuffer(t, orders);
    if (t.hasDevice() && writeFill(t)) continue;
    paceSilently(t);
  }
  if (t.hasDevice()) posix::closeSoundDevice(t.device);
}

}  // namespace

AudioFormat startAudioOutput(AudioFill fill, void* user) {
  Output& o = output();
  std::unique_lock<AudioMutex> hold(o.lock);
  if (!o.fill) {
    o.fill = fill;
    o.user = user;
  }
  // Every start of a play is the moment to look for a device again.
  const bool wantsDevice = !o.running || (o.format.silent && !silentAsked());
  const int attempts = o.deviceAttempts;
  o.deviceAsked = o.deviceAsked || wantsDevice;
  o.wakeAsked = true;
  if (!o.running) {
    o.running = true;
    o.thread = std::thread(run);
  }
  o.changed.notify_all();
  // The answer (a device or the silent output) is what the caller plans with.
  if (wantsDevice) o.changed.wait_for(hold, std::chrono::seconds(5), [&] { return o.deviceAttempts != attempts; });
  return o.format;
}

void stopAudioOutput() {
  Output& o = output();
  std::thread thread;
  {
    std::lock_guard<AudioMutex> hold(o.lock);
    if (!o.running) return;
    o.running = false;
    o.changed.notify_all();
    thread = std::move(o.thread);
  }
  if (thread.joinable()) thread.join();
  std::lock_guard<AudioMutex> hold(o.lock);
  o.fill = nullptr;
  o.user = nullptr;
  o.clock = {};
  o.format = {kRate, kFillFrames, kDeviceBufferFrames, true};
  o.beepsWaiting.store(0);
}

AudioFormat audioFormat() {
  Output& o = output();
  std::lock_guard<AudioMutex> hold(o.lock);
  return o.format;
}

void wakeAudioOutput() {
  Output& o = output();
  std::lock_guard<AudioMutex> hold(o.lock);
  o.wakeAsked = true;
  o.changed.notify_all();
}

void dropQueuedAudio() { output().dropAsked.store(true); }

void silenceQueuedAudio() {
  output().renderAgainAsked.store(true);
  output().dropAsked.store(true);
}

AudioClock audioClock() {
  Output& o = output();
  std::lock_guard<AudioMutex> hold(o.lock);
  return o.clock;
}

void audioBeep() {
  Output& o = output();
  {
    std::lock_guard<AudioMutex> hold(o.lock);
    if (o.running) {
      o.beepsWaiting.fetch_add(1);
      o.changed.notify_all();
      return;
    }
  }
  startAudioOutput(nullptr, nullptr);
  o.beepsWaiting.fetch_add(1);
  wakeAudioOutput();
}

void setSoundDeviceWatcher(SoundDeviceWatcher watcher) {
  Output& o = output();
  std::lock_guard<AudioMutex> hold(o.lock);
  o.watcher = watcher;
}

void setAudioDeviceBufferFrames(int frames) {
  Output& o = output();
  std::lock_guard<AudioMutex> hold(o.lock);
  o.deviceBufferFrames = frames > 0 ? frames : kDeviceBufferFrames;
}

void setAudioPriorityAsked(bool asked) { priorityAsked.store(asked); }

std::int64_t audioLeastHeldUs() { return output().leastHeldUs.load(); }
int audioServerUnderflows() { return posix::soundServerUnderflows(); }
void resetAudioLeastHeld() {
  output().leastHeldUs.store(-1);
  posix::resetSoundServerUnderflows();
}

void setAudioIdleLimitMs(int ms) {
  Output& o = output();
  std::lock_guard<AudioMutex> hold(o.lock);
  o.idleLimitMs = ms;
}

}  // namespace kl::platform
