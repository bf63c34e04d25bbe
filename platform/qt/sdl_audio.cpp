// The audio output: SDL2, float32 mono, small buffers; a real-time silent
// stand-in when no device can be opened (or KEYLARK_AUDIO=silent asks for it).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numbers>

#include "platform/audio_output.h"
#include "platform/posix/silent_audio.h"

namespace kl::platform {
namespace {

constexpr int kWantedRate = 48000;          // [Hz]
constexpr int kWantedBufferFrames = 256;    // about 5 ms at 48 kHz [frames]

// The beep of the window layer.
constexpr double kBeepHz = 880;
constexpr double kBeepSeconds = 0.12;       // [s]
constexpr double kBeepEdgeSeconds = 0.01;   // raised-cosine rise and fall [s]
constexpr double kBeepGapSeconds = 0.08;    // silence between two queued beeps [s]
constexpr float kBeepLevel = 0.3f;

std::mutex startLock;                       // program thread only
bool started = false;
AudioFormat format;
SDL_AudioDeviceID device = 0;

// The source, set once; read by the audio thread.
std::atomic<AudioFill> source{nullptr};
std::atomic<void*> sourceUser{nullptr};

// Beeps asked for and not yet begun (program thread -> audio thread).
std::atomic<int> beepsWaiting{0};

// Audio thread only.
std::int64_t framePosition = 0;
struct BeepState {
  std::int64_t frame = -1;   // frames into the current beep and its gap; -1 none
  double phase = 0;          // [cycles]
} beep;

void mixBeep(float* out, int frames, int rate) {
  const std::int64_t beepFrames = static_cast<std::int64_t>(kBeepSeconds * rate);
  const std::int64_t edgeFrames = static_cast<std::int64_t>(kBeepEdgeSeconds * rate);
  const std::int64_t cycleFrames = beepFrames + static_cast<std::int64_t>(kBeepGapSeconds * rate);
  for (int i = 0; i < frames; ++i) {
    if (beep.frame < 0) {
      int waiting = beepsWaiting.load(std::memory_order_relaxed);
      while (waiting > 0 && !beepsWaiting.compare_exchange_weak(waiting, waiting - 1)) {
      }
      if (waiting <= 0) return;
      beep.frame = 0;
      beep.phase = 0;
    }
    if (beep.frame < beepFrames) {
      double level = 1;
      const std::int64_t fromEnd = beepFrames - beep.frame;
      if (beep.frame < edgeFrames) level = 0.5 - 0.5 * std::cos(std::numbers::pi * beep.frame / edgeFrames);
      if (fromEnd < edgeFrames) level = 0.5 - 0.5 * std::cos(std::numbers::pi * fromEnd / edgeFrames);
      out[i] += static_cast<float>(kBeepLevel * level * std::sin(2 * std::numbers::pi * beep.phase));
      beep.phase += kBeepHz / rate;
      beep.phase -= std::floor(beep.phase);
    }
    if (++beep.frame >= cycleFrames) beep.frame = -1;
  }
}

void deviceCallback(void*, Uint8* stream, int bytes) {
  float* out = reinterpret_cast<float*>(stream);
  const int frames = bytes / static_cast<int>(sizeof(float));
  const AudioFill fill = source.load(std::memory_order_acquire);
  if (fill)
    fill(out, frames, framePosition, sourceUser.load(std::memory_order_relaxed));
  else
    std::fill(out, out + frames, 0.0f);
  mixBeep(out, frames, format.sampleRate);
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  framePosition += frames;
}

// The silent output pulls through this, so the source may be set later.
void silentFill(float* out, int frames, std::int64_t position, void*) {
  const AudioFill fill = source.load(std::memory_order_acquire);
  if (fill) fill(out, frames, position, sourceUser.load(std::memory_order_relaxed));
  beepsWaiting.store(0, std::memory_order_relaxed);  // nothing to hear them on
}

bool silentAsked() {
  const char* wanted = std::getenv("KEYLARK_AUDIO");
  return wanted && std::strcmp(wanted, "silent") == 0;
}

// Opens the default device; false (with the reason) when there is none.
bool openDevice(const char** reason) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *reason = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0)) {
    // Those drivers do not keep real time; our own silent output does.
    *reason = "no real audio driver";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kWantedBufferFrames;
  wanted.callback = deviceCallback;
  SDL_AudioSpec got{};
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) {
    *reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  format.sampleRate = got.freq;
  format.bufferFrames = got.samples;
  // SDL2 does not report the device's own latency; the buffer we fill plus
  // the one the device is playing is what lies between a fill and the ear.
  format.latencyFrames = 2 * got.samples;
  format.silent = false;
  return true;
}

void startOutput() {
  if (started) return;
  started = true;
  const char* reason = "";
  if (!silentAsked() && openDevice(&reason)) {
    SDL_PauseAudioDevice(device, 0);
    return;
  }
  if (!silentAsked())
    std::fprintf(stderr, "keylark: no sound device could be opened (%s); playing silently in real time\n", reason);
  format = {kWantedRate, kWantedBufferFrames, kWantedBufferFrames, true};
  posix::startSilentOutput(silentFill, nullptr, format);
}

}  // namespace

AudioFormat startAudioOutput(AudioFill fill, void* user) {
  std::lock_guard<std::mutex> hold(startLock);
  if (!source.load()) {
    sourceUser.store(user);
    source.store(fill, std::memory_order_release);
  }
  startOutput();
  return format;
}

void stopAudioOutput() {
  std::lock_guard<std::mutex> hold(startLock);
  if (!started) return;
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    posix::stopSilentOutput();
  }
  source.store(nullptr);
  sourceUser.store(nullptr);
  started = false;
}

void audioBeep() {
  {
    std::lock_guard<std::mutex> hold(startLock);
    startOutput();
  }
  beepsWaiting.fetch_add(1);
}

}  // namespace kl::platform
