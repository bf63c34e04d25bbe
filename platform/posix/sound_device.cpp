// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/sound_device.h"

#include <alsa/asoundlib.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "seams/clock.h"

namespace kl::platform::posix {
namespace {

// How often the server said a stream of ours ran dry (for measurements).
std::atomic<int> serverUnderflows{0};

// PulseAudio through its asynchronous API, on a main loop that only the
// audio thread runs: a write waits in that loop's poll for the server to ask
// for more, so each fill costs one wake-up of one thread, and a server that
// stops answering is noticed by the wait's own time limit.
struct PulseStream {
  pa_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  std::int64_t startedUs = -1;  // when the server began to play the stream [us]; -1 not yet
  int underflows = 0;           // the server said it ran dry (on the audio thread's loop)
  int fillFrames = 0;           // the request size asked for [frames]
  bool measured = true;         // its underflows count in soundServerUnderflows
  // Dropped (flushed) and not yet playing again: the server says the empty
  // stream ran dry, which is no starving.
  bool refilling = false;
};

// Connecting may take this long before the server counts as not answering
// (a stopped server accepts the connection and then says nothing) [us].
constexpr std::int64_t kPulseConnectLimitUs = 2000000;
// A playing stream that takes nothing for this long has lost its server or
// device [us].
constexpr std::int64_t kPulseStallLimitUs = 1000000;
// Before it first plays, a stream may wait longer: an idle sink can sleep a
// whole period of its largest latency (PulseAudio's null sink: 2 s) before
// it takes up a new stream [us].
constexpr std::int64_t kPulseStartLimitUs = 3000000;

// One pass of the loop, waiting at most `timeoutUs` for something to happen.
bool iteratePulse(PulseStream& p, std::int64_t timeoutUs) {
  const int timeout = static_cast<int>(std::clamp<std::int64_t>(timeoutUs, 0, 1000000));
  return pa_mainloop_prepare(p.loop, timeout) >= 0 && pa_mainloop_poll(p.loop) >= 0 &&
         pa_mainloop_dispatch(p.loop) >= 0;
}

std::string pulseError(PulseStream& p) {
  return std::string("PulseAudio: ") + pa_strerror(p.context ? pa_context_errno(p.context) : PA_ERR_INTERNAL);
}

void freePulse(PulseStream* p) {
  if (p->stream) {
    pa_stream_disconnect(p->stream);
    pa_stream_unref(p->stream);
  }
  if (p->context) {
    pa_context_disconnect(p->context);
    pa_context_unref(p->context);
  }
  if (p->loop) pa_mainloop_free(p->loop);
  delete p;
}

// Runs the loop until `ready` holds, `failed` holds, or the time limit passes.
template <typename Ready, typename Failed>
bool awaitPulse(PulseStream& p, Ready ready, Failed failed, std::string& why) {
  const std::int64_t limitUs = monotonicUs() + kPulseConnectLimitUs;
  while (!ready()) {
    const std::int64_t leftUs = limitUs - monotonicUs();
    if (failed() || !iteratePulse(p, leftUs)) {
      why = pulseError(p);
      return false;
    }
    if (leftUs <= 0 && !ready()) {
      why = "PulseAudio: the sound server did not answer";
      return false;
    }
  }
  return true;
}

bool openPulse(SoundDevice& device, int sampleRate, int fillFrames, int targetLatencyFrames, StreamRole role,
               std::string& why) {
  auto* p = new PulseStream;
  p->loop = pa_mainloop_new();
  p->context = p->loop ? pa_context_new(pa_mainloop_get_api(p->loop), "KEYLARK") : nullptr;
  if (!p->context || pa_context_connect(p->context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
    why = pulseError(*p);
    freePulse(p);
    return false;
  }
  const auto contextState = [p] { return pa_context_get_state(p->context); };
  if (!awaitPulse(
          *p, [&] { return contextState() == PA_CONTEXT_READY; },
          [&] { return !PA_CONTEXT_IS_GOOD(contextState()); }, why)) {
    freePulse(p);
    return false;
  }

  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(sampleRate), 1};
  // The server keeps about targetLatencyFrames queued and asks for more a
  // fill at a time: deep enough to ride out a busy machine, shallow enough
  // for the display to follow the ear.
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(targetLatencyFrames * sizeof(float));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(fillFrames * sizeof(float));
  attr.fragsize = static_cast<std::uint32_t>(-1);
  p->fillFrames = fillFrames;
  p->measured = role == StreamRole::Receive;
  p->stream = pa_stream_new(p->context, role == StreamRole::Receive ? "Morse" : "Sidetone", &spec, nullptr);
  // Interpolated timing: the latency read after every write is the server's
  // last report carried forward on the clock, with no round trip.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY |
                                                    PA_STREAM_AUTO_TIMING_UPDATE);
  if (p->stream) {
    pa_stream_set_started_callback(
        p->stream,
        [](pa_stream*, void* self) {
          auto* stream = static_cast<PulseStream*>(self);
          stream->startedUs = monotonicUs();
          stream->refilling = false;
        },
        p);
    // The server's own word that the stream ran dry: what our clock shows as
    // held may still be on its way to it.
    pa_stream_set_underflow_callback(
        p->stream,
        [](pa_stream*, void* self) {
          auto* stream = static_cast<PulseStream*>(self);
          if (stream->refilling) return;
          ++stream->underflows;
          if (stream->measured) serverUnderflows.fetch_add(1, std::memory_order_relaxed);
        },
        p);
  }
  if (!p->stream || pa_stream_connect_playback(p->stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
    why = pulseError(*p);
    freePulse(p);
    return false;
  }
  const auto streamState = [p] { return pa_stream_get_state(p->stream); };
  if (!awaitPulse(
          *p, [&] { return streamState() == PA_STREAM_READY; },
          [&] { return !PA_STREAM_IS_GOOD(streamState()) || !PA_CONTEXT_IS_GOOD(contextState()); }, why)) {
    freePulse(p);
    return false;
  }
  const pa_buffer_attr* granted = pa_stream_get_buffer_attr(p->stream);
  const int grantedFrames = granted ? static_cast<int>(granted->tlength / sizeof(float)) : targetLatencyFrames;
  device = {SoundDevice::Pulse, p, sampleRate, grantedFrames, "PulseAudio"};
  return true;
}

bool writePulse(PulseStream& p, const float* samples, int frames, const std::atomic<bool>& abandon, std::string& why,
                int& unwritten) {
  std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
  unwritten = 0;
  std::int64_t takenUs = monotonicUs();  // when the server last took something
  for (;;) {
    if (pa_context_get_state(p.context) != PA_CONTEXT_READY || pa_stream_get_state(p.stream) != PA_STREAM_READY) {
      why = pulseError(p);
      return false;
    }
    if (bytes == 0 || abandon.load()) break;
    unwritten = static_cast<int>(bytes / sizeof(float));
    const std::size_t room = pa_stream_writable_size(p.stream);
    if (room == static_cast<std::size_t>(-1)) {
      why = pulseError(p);
      return false;
    }
    // As much as there is room for: a fill held back until it fits whole
    // would leave the server a part of a fill less in hand, and a busy
    // machine splits marks then.
    const std::size_t n = std::min(room, bytes) / sizeof(float) * sizeof(float);
    if (n > 0) {
      if (pa_stream_write(p.stream, samples, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
        why = pulseError(p);
        return false;
      }
      samples += n / sizeof(float);
      bytes -= n;
      takenUs = monotonicUs();
      continue;
    }
    // Counted from the last write, or from the start of playing if later.
    const std::int64_t leftUs = p.startedUs < 0 ? takenUs + kPulseStartLimitUs - monotonicUs()
                                                : std::max(takenUs, p.startedUs) + kPulseStallLimitUs - monotonicUs();
    if (leftUs <= 0) {
      why = "PulseAudio: the sound server stopped taking sound";
      return false;
    }
    if (!iteratePulse(p, leftUs)) {
      why = pulseError(p);
      return false;
    }
  }
  unwritten = static_cast<int>(bytes / sizeof(float));
  // Send it now rather than at the next wait.
  pa_mainloop_iterate(p.loop, 0, nullptr);
  return true;
}

// libasound's own complaints ("ALSA lib pcm.c:…") go into the reason of our
// one message instead of onto standard error: the last of them is kept.
std::mutex alsaSaidLock;
std::string alsaSaid;

void keepAlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string said = std::string(text);
  if (error) said += std::string(": ") + snd_strerror(error);
  (void)file;
  (void)line;
  (void)function;
  std::lock_guard<std::mutex> hold(alsaSaidLock);
  alsaSaid = said;
}

// Takes what libasound said since the last call.
std::string takeAlsaMessage() {
  std::lock_guard<std::mutex> hold(alsaSaidLock);
  std::string said;
  said.swap(alsaSaid);
  return said;
}

std::string alsaError(int error) {
  std::string why = std::string("ALSA: ") + snd_strerror(error);
  const std::string said = takeAlsaMessage();
  if (!said.empty()) why += " (" + said + ")";
  return why;
}

// A device that takes nothing for this long is hung [us]; before it has
// taken its first buffer it may take as long as a sound server's idle sink.
constexpr std::int64_t kAlsaStallLimitUs = kPulseStallLimitUs;
constexpr std::int64_t kAlsaStartLimitUs = kPulseStartLimitUs;

struct AlsaStream {
  snd_pcm_t* pcm = nullptr;
  std::int64_t written = 0;      // frames taken since it was opened
  int bufferFrames = 0;          // what it granted [frames]
  int rate = 0;                  // [Hz]
};

bool openAlsa(SoundDevice& device, int sampleRate, int targetLatencyFrames, std::string& why) {
  static std::once_flag routed;
  std::call_once(routed, [] { snd_lib_error_set_handler(keepAlsaMessage); });
  takeAlsaMessage();
  snd_pcm_t* pcm = nullptr;
  // Non-blocking: every write waits in snd_pcm_wait with a time limit, so a
  // hung device or plugin is noticed.
  int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (error == 0) {
    const auto latencyUs = static_cast<unsigned>(std::int64_t{targetLatencyFrames} * 1000000 / sampleRate);
    error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               static_cast<unsigned>(sampleRate), 1, latencyUs);
    if (error < 0) snd_pcm_close(pcm);
  }
  if (error < 0) {
    why = alsaError(error);
    return false;
  }
  snd_pcm_uframes_t bufferSize = 0, periodSize = 0;
  const int grantedFrames = snd_pcm_get_params(pcm, &bufferSize, &periodSize) == 0 ? static_cast<int>(bufferSize)
                                                                                   : targetLatencyFrames;
  device = {SoundDevice::Alsa, new AlsaStream{pcm, 0, grantedFrames, sampleRate}, sampleRate, grantedFrames, "ALSA"};
  return true;
}

bool writeAlsa(AlsaStream& a, const float* samples, int frames, const std::atomic<bool>& abandon, std::string& why,
               int& unwritten) {
  std::int64_t takenUs = monotonicUs();  // when the device last took something
  unwritten = frames;
  while (frames > 0 && !abandon.load()) {
    unwritten = frames;
    snd_pcm_sframes_t done = snd_pcm_writei(a.pcm, samples, static_cast<snd_pcm_uframes_t>(frames));
    if (done == -EAGAIN) done = 0;
    if (done < 0) done = snd_pcm_recover(a.pcm, static_cast<int>(done), 1);  // an underrun: go on
    if (done < 0) {
      why = alsaError(static_cast<int>(done));
      return false;
    }
    if (done > 0) {
      samples += done;
      frames -= static_cast<int>(done);
      a.written += done;
      takenUs = monotonicUs();
      continue;
    }
    const std::int64_t limitUs = a.written > a.bufferFrames ? kAlsaStallLimitUs : kAlsaStartLimitUs;
    const std::int64_t leftUs = takenUs + limitUs - monotonicUs();
    if (leftUs <= 0) {
      why = "ALSA: the sound device stopped taking sound";
      return false;
    }
    const int waited = snd_pcm_wait(a.pcm, static_cast<int>(std::min<std::int64_t>(leftUs / 1000 + 1, 1000)));
    if (waited < 0 && snd_pcm_recover(a.pcm, waited, 1) < 0) {
      why = alsaError(waited);
      return false;
    }
  }
  return true;
}

int awaitPulseRoom(PulseStream& p, int frames, std::string& why) {
  const std::int64_t sinceUs = monotonicUs();
  for (;;) {
    if (pa_context_get_state(p.context) != PA_CONTEXT_READY || pa_stream_get_state(p.stream) != PA_STREAM_READY) {
      why = pulseError(p);
      return -1;
    }
    const std::size_t room = pa_stream_writable_size(p.stream);
    if (room == static_cast<std::size_t>(-1)) {
      why = pulseError(p);
      return -1;
    }
    if (room >= static_cast<std::size_t>(frames) * sizeof(float)) return static_cast<int>(room / sizeof(float));
    const std::int64_t leftUs = p.startedUs < 0 ? sinceUs + kPulseStartLimitUs - monotonicUs()
                                                : std::max(sinceUs, p.startedUs) + kPulseStallLimitUs - monotonicUs();
    if (leftUs <= 0) {
      why = "PulseAudio: the sound server stopped taking sound";
      return -1;
    }
    if (!iteratePulse(p, leftUs)) {
      why = pulseError(p);
      return -1;
    }
  }
}

int awaitAlsaRoom(AlsaStream& a, int frames, std::string& why) {
  const std::int64_t sinceUs = monotonicUs();
  for (;;) {
    snd_pcm_sframes_t room = snd_pcm_avail_update(a.pcm);
    if (room < 0) {
      // An underrun: the device starts again with what is written next.
      if (const int error = snd_pcm_recover(a.pcm, static_cast<int>(room), 1); error < 0) {
        why = alsaError(error);
        return -1;
      }
      continue;
    }
    if (room >= frames) return static_cast<int>(room);
    const std::int64_t limitUs = a.written > a.bufferFrames ? kAlsaStallLimitUs : kAlsaStartLimitUs;
    const std::int64_t leftUs = sinceUs + limitUs - monotonicUs();
    if (leftUs <= 0) {
      why = "ALSA: the sound device stopped taking sound";
      return -1;
    }
    // Full before it reached its start threshold (a buffer that is no
    // whole number of pieces): it starts now.
    if (snd_pcm_state(a.pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(a.pcm);
    if (room > 0) {
      // Room for less than asked: the device wakes a waiter a period at a
      // time, which may be less than `frames`; sleep for the rest instead
      // of waking again and again.
      const std::int64_t restUs = std::int64_t{frames - static_cast<int>(room)} * 1000000 / a.rate;
      timespec rest{0, static_cast<long>(std::min<std::int64_t>(restUs, 999999) * 1000)};
      nanosleep(&rest, nullptr);
      continue;
    }
    const int waited = snd_pcm_wait(a.pcm, static_cast<int>(std::min<std::int64_t>(leftUs / 1000 + 1, 1000)));
    if (waited < 0 && snd_pcm_recover(a.pcm, waited, 1) < 0) {
      why = alsaError(waited);
      return -1;
    }
  }
}

}  // namespace

int awaitSoundDeviceRoom(SoundDevice& device, int frames, std::string& why) {
  if (device.kind == SoundDevice::Pulse) return awaitPulseRoom(*static_cast<PulseStream*>(device.handle), frames, why);
  if (device.kind == SoundDevice::Alsa) return awaitAlsaRoom(*static_cast<AlsaStream*>(device.handle), frames, why);
  why = "no device";
  return -1;
}

bool deepenSoundDevice(SoundDevice& device, int targetLatencyFrames) {
  if (device.kind != SoundDevice::Pulse) return false;
  auto& p = *static_cast<PulseStream*>(device.handle);
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(targetLatencyFrames * sizeof(float));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(p.fillFrames * sizeof(float));
  attr.fragsize = static_cast<std::uint32_t>(-1);
  // The server's answer is not waited for: it asks for the deeper buffer's
  // sound in its next requests, and the latency reported follows.
  pa_operation* change = pa_stream_set_buffer_attr(p.stream, &attr, nullptr, nullptr);
  if (!change) return false;
  pa_operation_unref(change);
  pa_mainloop_iterate(p.loop, 0, nullptr);  // send it now
  device.bufferFrames = targetLatencyFrames;
  return true;
}

int soundDeviceUnderflows(const SoundDevice& device) {
  return device.kind == SoundDevice::Pulse ? static_cast<const PulseStream*>(device.handle)->underflows : 0;
}

bool openSoundDevice(SoundDevice& device, int sampleRate, int fillFrames, int targetLatencyFrames, bool alsaOnly,
                     std::string& why, StreamRole role) {
  std::string pulseWhy, alsaWhy;
  if (!alsaOnly && openPulse(device, sampleRate, fillFrames, targetLatencyFrames, role, pulseWhy)) return true;
  if (openAlsa(device, sampleRate, targetLatencyFrames, alsaWhy)) return true;
  why = alsaOnly ? alsaWhy : pulseWhy + "; " + alsaWhy;
  return false;
}

bool writeSoundDevice(SoundDevice& device, const float* samples, int frames, const std::atomic<bool>& abandon,
                      std::string& why) {
  if (device.kind == SoundDevice::Pulse)
    return writePulse(*static_cast<PulseStream*>(device.handle), samples, frames, abandon, why, device.unwrittenFrames);
  if (device.kind == SoundDevice::Alsa)
    return writeAlsa(*static_cast<AlsaStream*>(device.handle), samples, frames, abandon, why, device.unwrittenFrames);
  why = "no device";
  return false;
}

std::int64_t soundDeviceDelayUs(SoundDevice& device) {
  if (device.kind == SoundDevice::Pulse) {
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(static_cast<PulseStream*>(device.handle)->stream, &latency, &negative) < 0) return -1;
    // Negative: the speaker has run past what was written (an underrun).
    return negative ? 0 : static_cast<std::int64_t>(latency);
  }
  if (device.kind == SoundDevice::Alsa) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(static_cast<AlsaStream*>(device.handle)->pcm, &delay) < 0) return -1;
    return std::int64_t{delay} * 1000000 / device.sampleRate;
  }
  return -1;
}

namespace {

// How long the flush waits for the server's count of what it has taken [us].
constexpr std::int64_t kTimingAnswerLimitUs = 20000;

// What the server holds of ours and has not yet taken to play [frames]:
// asked afresh, since the stream's own copy may be a timing update old.
int pulseHeldFrames(PulseStream& p) {
  if (pa_operation* update = pa_stream_update_timing_info(p.stream, nullptr, nullptr)) {
    const std::int64_t untilUs = monotonicUs() + kTimingAnswerLimitUs;
    while (pa_operation_get_state(update) == PA_OPERATION_RUNNING && monotonicUs() < untilUs)
      if (!iteratePulse(p, untilUs - monotonicUs())) break;
    const bool answered = pa_operation_get_state(update) == PA_OPERATION_DONE;
    pa_operation_unref(update);
    if (!answered) return 0;
  }
  const pa_timing_info* timing = pa_stream_get_timing_info(p.stream);
  if (!timing || timing->write_index_corrupt || timing->read_index_corrupt || timing->write_index < timing->read_index)
    return 0;
  return static_cast<int>((timing->write_index - timing->read_index) / static_cast<std::int64_t>(sizeof(float)));
}

}  // namespace

int flushSoundDevice(SoundDevice& device) {
  int dropped = 0;
  if (device.kind == SoundDevice::Pulse) {
    auto& p = *static_cast<PulseStream*>(device.handle);
    dropped = pulseHeldFrames(p);
    p.refilling = true;
    if (pa_operation* flush = pa_stream_flush(p.stream, nullptr, nullptr)) pa_operation_unref(flush);
    pa_mainloop_iterate(p.loop, 0, nullptr);  // send it now
  }
  if (device.kind == SoundDevice::Alsa) {
    auto& a = *static_cast<AlsaStream*>(device.handle);
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(a.pcm, &delay) == 0 && delay > 0) dropped = static_cast<int>(delay);
    snd_pcm_drop(a.pcm);
    snd_pcm_prepare(a.pcm);  // ready for the next write, which starts it again
  }
  return dropped;
}

int soundServerUnderflows() { return serverUnderflows.load(); }

void resetSoundServerUnderflows() { serverUnderflows.store(0); }

void closeSoundDevice(SoundDevice& device) {
  if (device.kind == SoundDevice::Pulse) freePulse(static_cast<PulseStream*>(device.handle));
  if (device.kind == SoundDevice::Alsa) {
    auto* a = static_cast<AlsaStream*>(device.handle);
    snd_pcm_drop(a->pcm);
    snd_pcm_close(a->pcm);
    delete a;
  }
  device = {};
}

}  // namespace kl::platform::posix
