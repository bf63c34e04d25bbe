// The audio output: one audio thread that fills buffers from the source and
// writes them to the sound device (sound_device.h), or, without a device,
// paces the same fills on absolute deadlines and discards them (the silent
// real-time output). It keeps the audio clock, notices a lost device, stops
// pulling when the source has long been idle, and mixes the window's beep.
#include <pthread.h>
#include <sched.h>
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

#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/posix/sound_device.h"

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
constexpr int kAudioPriority = 10;           // SCHED_FIFO priority, where the system allows it

// The beep of the window layer (its pitch, length, gap and level are
// audio_output.h's).
constexpr double kBeepEdgeSeconds = 0.01;   // raised-cosine rise and fall [s]

struct Output {
  std::mutex lock;                 // everything below but the atomics
  std::condition_variable changed;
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
  bool noDeviceReported = false;   // the one message for "no device at start"
  std::atomic<int> beepsWaiting{0};
  std::atomic<bool> dropAsked{false};  // drop what the device holds before the next fill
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

// --- the beep (audio thread) ---------------------------------------------------
struct BeepState {
  std::int64_t frame = -1;   // frames into the current beep and its gap; -1 none
  double phase = 0;          // [cycles]
};

// Mixes the beeps waiting into `out`; true while one sounds.
bool mixBeep(BeepState& beep, float* out, int frames) {
  const std::int64_t beepFrames = static_cast<std::int64_t>(kBeepSeconds * kRate);
  const std::int64_t edgeFrames = static_cast<std::int64_t>(kBeepEdgeSeconds * kRate);
  const std::int64_t cycleFrames = beepFrames + static_cast<std::int64_t>(kBeepGapSeconds * kRate);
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
      double level = 1;
      const std::int64_t fromEnd = beepFrames - beep.frame;
      if (beep.frame < edgeFrames) level = 0.5 - 0.5 * std::cos(std::numbers::pi * beep.frame / edgeFrames);
      if (fromEnd < edgeFrames) level = 0.5 - 0.5 * std::cos(std::numbers::pi * fromEnd / edgeFrames);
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

void raisePriority() {
  sched_param param{};
  param.sched_priority = kAudioPriority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // refused without the right: stays normal
}

void setClock(std::int64_t frame, std::int64_t atUs, int latencyFrames, bool silent) {
  Output& o = output();
  bool first = false;
  {
    std::lock_guard<std::mutex> hold(o.lock);
    first = !o.clock.known;
    o.clock = {true, frame, atUs, kRate};
    o.format.latencyFrames = latencyFrames;
    o.format.silent = silent;
  }
  // A wait that needed the clock to know when something is heard re-reads it.
  if (first) postWake();
}

// Tries to open a device; counts the attempt for whoever waits on it.
void attemptDevice(posix::SoundDevice& device, bool lostBefore) {
  Output& o = output();
  std::string why;
  const bool opened = !silentAsked() && posix::openSoundDevice(device, kRate, kFillFrames, kDeviceBufferFrames,
                                                                audioAsked("alsa"), why);
  std::lock_guard<std::mutex> hold(o.lock);
  if (!opened && !silentAsked() && !o.noDeviceReported && !lostBefore) {
    o.noDeviceReported = true;
    std::fprintf(stderr, "keylark: no sound device could be opened (%s); playing silently in real time\n",
                 why.c_str());
  }
  if (opened) o.noDeviceReported = false;
  o.format.silent = !opened;
  // The silent output takes one fill at a time.
  o.format.aheadFrames = opened ? device.bufferFrames : kFillFrames;
  o.clock.known = false;
  ++o.deviceAttempts;
  o.changed.notify_all();
}

void run() {
  Output& o = output();
  raisePriority();
  std::vector<float> buffer(kFillFrames);
  posix::SoundDevice device;
  BeepState beep;
  bool lost = false;               // the device went away; reported once
  std::int64_t position = 0;       // frame count of the next fill
  std::int64_t paceUs = 0, paceFrame = 0;  // silent output: frame paceFrame is due at paceUs
  std::int64_t idleFrames = 0;

  auto restartPace = [&] {
    paceUs = monotonicUs();
    paceFrame = position;
  };
  restartPace();
  for (;;) {
    AudioFill fill = nullptr;
    void* user = nullptr;
    bool tryDevice = false;
    {
      std::unique_lock<std::mutex> hold(o.lock);
      if (!o.running) break;
      if (idleFrames >= std::int64_t{o.idleLimitMs} * kRate / 1000 && !o.wakeAsked &&
          o.beepsWaiting.load() == 0) {
        // Long idle: let the device go and stop pulling until woken.
        hold.unlock();
        if (device.kind != posix::SoundDevice::None) posix::closeSoundDevice(device);
        hold.lock();
        o.clock.known = false;
        o.changed.wait(hold, [&] { return o.wakeAsked || !o.running || o.beepsWaiting.load() > 0; });
        if (!o.running) break;
        o.deviceAsked = true;  // a device that came back is used from here
        idleFrames = 0;
      }
      o.wakeAsked = false;
      tryDevice = o.deviceAsked && device.kind == posix::SoundDevice::None;
      o.deviceAsked = false;
      fill = o.fill;
      user = o.user;
    }
    if (tryDevice) {
      o.dropAsked.store(false);  // a fresh stream holds nothing to drop
      attemptDevice(device, lost);
      if (device.kind != posix::SoundDevice::None) {
        lost = false;
        // A fresh stream may lose the start of what it is given while the
        // server takes it up (up to a fill of it at our own buffer, most of
        // a dit at a buffer of 250 ms): fill its buffer with silence first,
        // so that the first mark is heard whole.
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        std::string why;
        for (int silence = 0; silence < std::max(device.bufferFrames, kFillFrames); silence += kFillFrames)
          if (!posix::writeSoundDevice(device, buffer.data(), kFillFrames, why)) {
            posix::closeSoundDevice(device);
            break;
          }
      }
      restartPace();
    }

    if (o.dropAsked.exchange(false) && device.kind != posix::SoundDevice::None) posix::flushSoundDevice(device);
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    bool active = fill && fill(buffer.data(), kFillFrames, position, user);
    if (device.kind != posix::SoundDevice::None) {
      active = mixBeep(beep, buffer.data(), kFillFrames) || active;
    } else {
      o.beepsWaiting.store(0);  // nothing to hear them on
    }
    for (float& sample : buffer) sample = std::clamp(sample, -1.0f, 1.0f);
    idleFrames = active ? 0 : idleFrames + kFillFrames;

    if (device.kind != posix::SoundDevice::None) {
      std::string why;
      if (posix::writeSoundDevice(device, buffer.data(), kFillFrames, why)) {
        position += kFillFrames;
        const std::int64_t nowUs = monotonicUs();
        const std::int64_t delayUs = posix::soundDeviceDelayUs(device);
        if (delayUs >= 0)
          setClock(position, nowUs + delayUs, static_cast<int>(delayUs * kRate / 1000000), false);
        continue;
      }
      posix::closeSoundDevice(device);
      if (!lost)
        std::fprintf(stderr, "keylark: the sound device was lost (%s); playing on silently in real time\n",
                     why.c_str());
      lost = true;
      restartPace();
    }
    // The silent output: the fill of [position, position + n) happens when
    // `position` is due, and its end is "at the speaker" at its deadline.
    position += kFillFrames;
    std::int64_t deadline = paceUs + (position - paceFrame) * 1000000 / kRate;
    setClock(position, deadline, kFillFrames, true);
    const std::int64_t nowUs = monotonicUs();
    if (nowUs - deadline > kCatchUpLimitUs) {
      // The machine was suspended or stalled: go on from now, without a burst.
      paceUs = nowUs;
      paceFrame = position;
      deadline = nowUs;
    }
    sleepUntilUs(deadline);
  }
  if (device.kind != posix::SoundDevice::None) posix::closeSoundDevice(device);
}

}  // namespace

AudioFormat startAudioOutput(AudioFill fill, void* user) {
  Output& o = output();
  std::unique_lock<std::mutex> hold(o.lock);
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
    std::lock_guard<std::mutex> hold(o.lock);
    if (!o.running) return;
    o.running = false;
    o.changed.notify_all();
    thread = std::move(o.thread);
  }
  if (thread.joinable()) thread.join();
  std::lock_guard<std::mutex> hold(o.lock);
  o.fill = nullptr;
  o.user = nullptr;
  o.clock = {};
  o.format = {kRate, kFillFrames, kDeviceBufferFrames, true};
  o.beepsWaiting.store(0);
}

AudioFormat audioFormat() {
  Output& o = output();
  std::lock_guard<std::mutex> hold(o.lock);
  return o.format;
}

void wakeAudioOutput() {
  Output& o = output();
  std::lock_guard<std::mutex> hold(o.lock);
  o.wakeAsked = true;
  o.changed.notify_all();
}

void dropQueuedAudio() { output().dropAsked.store(true); }

AudioClock audioClock() {
  Output& o = output();
  std::lock_guard<std::mutex> hold(o.lock);
  return o.clock;
}

void audioBeep() {
  Output& o = output();
  {
    std::lock_guard<std::mutex> hold(o.lock);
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

void setAudioIdleLimitMs(int ms) {
  Output& o = output();
  std::lock_guard<std::mutex> hold(o.lock);
  o.idleLimitMs = ms;
}

}  // namespace kl::platform
