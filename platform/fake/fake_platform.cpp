// SPDX-License-Identifier: GPL-3.0-or-later
// The fake platform: virtual clock, script, event loop and audio output.
#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <map>

#include "seams/app.h"
#include "seams/audio_output.h"
#include "seams/clock.h"
#include "seams/event_loop.h"
#include "platform/fake/fake_key_input.h"
#include "platform/fake/fake_state.h"

namespace kl::fake {

State& state() {
  static State s;
  return s;
}

void reset() {
  state() = State{};
  resetKeyInputs();
}

std::int64_t nowUs() { return state().nowUs; }
std::int64_t nowMs() { return state().nowUs / 1000; }
void setLocalMidnightOffsetSeconds(int seconds) { state().midnightOffsetS = seconds; }

void at(std::int64_t ms, std::function<void()> action) {
  State& s = state();
  s.script.emplace(std::make_pair(ms * 1000, s.scriptSequence++), std::move(action));
}

void clickAt(std::int64_t ms, const std::string& name, platform::WindowId window) {
  at(ms, [name, window] { click(name, window); });
}
void menuAt(std::int64_t ms, const std::string& routing) {
  at(ms, [routing] { menu(routing); });
}
void commandAt(std::int64_t ms, platform::HandlerRef handler) {
  at(ms, [handler] { command(handler); });
}
void keysAt(std::int64_t ms, const std::string& cp932Keys) {
  at(ms, [cp932Keys] { keys(cp932Keys); });
}
void typeIntoAt(std::int64_t ms, const std::string& control, const std::string& cp932Text) {
  at(ms, [control, cp932Text] { typeInto(control, cp932Text); });
}
void closeMainWindowAt(std::int64_t ms) {
  at(ms, [] { closeMainWindow(); });
}
void menuHoldAt(std::int64_t ms, bool held) {
  at(ms, [held] { state().menuHeld = held; });
}

void keys(const std::string& cp932Keys) {
  for (char c : cp932Keys) {
    state().keys.push_back(static_cast<std::uint8_t>(c));
    state().keyTimesUs.push_back(state().nowUs);
  }
}

void closeMainWindow() {
  state().ended = true;
  state().windows.erase(platform::WindowId::MainForm);
}

void setWakeDelayMs(std::int64_t ms) { state().wakeDelayUs = ms * 1000; }

namespace {

// Runs every scripted action that is due. Returns true if one ran.
bool fireDueActions() {
  State& s = state();
  bool fired = false;
  while (!s.script.empty() && s.script.begin()->first.first <= s.nowUs) {
    auto action = std::move(s.script.begin()->second);
    s.script.erase(s.script.begin());
    action();
    fired = true;
  }
  return fired;
}

std::optional<std::int64_t> nextActionUs() {
  const State& s = state();
  if (s.script.empty()) return std::nullopt;
  return s.script.begin()->first.first;
}

// Moves the clock on by one buffer. The device pulls from the audio source
// whenever the clock has caught up with what it pulled: one buffer, or the
// format's aheadFrames in buffers back to back (a device taking its whole
// buffer at once, before the program can answer a wake-up).
void renderOneBuffer() {
  State& s = state();
  const int frames = s.audioFormat.bufferFrames;
  if (s.audioPulledEnd <= s.audioFramePosition) {
    const int inOneGo = std::max(1, s.audioFormat.aheadFrames / std::max(frames, 1));
    for (int i = 0; i < inOneGo; ++i) {
      s.audioBuffer.assign(static_cast<size_t>(frames), 0.0f);
      s.audioFill(s.audioBuffer.data(), frames, s.audioPulledEnd, s.audioUser);
      s.audioPulledEnd += frames;
      if (s.capture) s.captured.insert(s.captured.end(), s.audioBuffer.begin(), s.audioBuffer.end());
    }
  }
  s.audioFramePosition += frames;
  s.nowUs = s.audioFramePosition * 1000000 / s.audioFormat.sampleRate + s.audioStartUs;
}

}  // namespace

}  // namespace kl::fake

namespace kl::platform {

using fake::state;

void startPlatform(int&, char**) {}
void stopPlatform() { stopAudioOutput(); }
void resetPlatformForTests() { fake::reset(); }

std::int64_t monotonicMs() { return state().nowUs / 1000; }

std::int64_t monotonicUs() { return state().nowUs; }

int secondsSinceMidnight() {
  return static_cast<int>((state().midnightOffsetS + state().nowUs / 1000000) % 86400);
}

LocalDateTime localNow() {
  int seconds = secondsSinceMidnight();
  return {2026, 12, 20, seconds / 3600, seconds / 60 % 60, seconds % 60};
}

void pumpEvents(std::optional<std::int64_t> deadlineMs) {
  fake::State& s = state();
  if (fake::fireDueActions()) return;
  const std::optional<std::int64_t> deadlineUs =
      deadlineMs ? std::optional<std::int64_t>(*deadlineMs * 1000) : std::nullopt;
  std::optional<std::int64_t> target = fake::nextActionUs();
  if (deadlineUs && (!target || *deadlineUs < *target)) target = deadlineUs;

  if (!s.audioFill) {
    if (!target) throw fake::ScriptError("the program waits for ever: nothing is scripted and no sound plays");
    s.nowUs = std::max(s.nowUs, *target);
    fake::fireDueActions();
    return;
  }
  const std::int64_t waitStartUs = s.nowUs;
  s.wakePosted = false;
  std::optional<std::int64_t> answerUs;  // when the program answers what woke it
  for (;;) {
    if (!answerUs && target && s.nowUs >= *target) answerUs = s.nowUs + s.wakeDelayUs;
    if (answerUs && s.nowUs >= *answerUs) break;
    if (!target && s.nowUs - waitStartUs > s.idleLimitUs)
      throw fake::ScriptError("the program waits for ever: nothing is scripted and nothing wakes it");
    fake::renderOneBuffer();
    if (s.wakePosted && !answerUs) answerUs = s.nowUs + s.wakeDelayUs;
  }
  s.wakePosted = false;
  fake::fireDueActions();
}

void postWake() { state().wakePosted = true; }

bool endRequested() { return state().ended; }

AudioFormat startAudioOutput(AudioFill fill, void* user) {
  fake::State& s = state();
  if (!s.audioFill) {
    s.audioFill = fill;
    s.audioUser = user;
    s.audioFramePosition = 0;
    s.audioPulledEnd = 0;
    s.audioStartUs = s.nowUs;
  }
  return s.audioFormat;
}

void stopAudioOutput() {
  state().audioFill = nullptr;
  state().audioUser = nullptr;
}

AudioFormat audioFormat() { return state().audioFormat; }

void wakeAudioOutput() {}

// The fake speaker lags the clock's fill position by the format's latency;
// what was pulled ahead of it plays on the same line.
AudioClock audioClock() {
  const fake::State& s = state();
  if (!s.audioFill) return {};
  const std::int64_t frame = s.audioPulledEnd;
  return {true, frame, s.audioStartUs + (frame + s.audioFormat.latencyFrames) * 1000000 / s.audioFormat.sampleRate,
          s.audioFormat.sampleRate};
}

// What the device holds and the speaker has not played yet is never heard:
// the fake keeps its frame timing and plays silence in its place.
void dropQueuedAudio() {
  fake::State& s = state();
  ++s.audioDrops;
  const std::int64_t speakerFrame = std::max<std::int64_t>(0, s.audioFramePosition - s.audioFormat.latencyFrames);
  const auto held = static_cast<std::size_t>(std::max<std::int64_t>(0, s.audioPulledEnd - speakerFrame));
  const std::size_t silenced = std::min(held, s.captured.size());
  std::fill(s.captured.end() - static_cast<std::ptrdiff_t>(silenced), s.captured.end(), 0.0f);
}

// The fall is filled again from the frame at the speaker: what the device
// held is never heard, and the fills go on from there.
void silenceQueuedAudio() {
  fake::State& s = state();
  ++s.audioDrops;
  const std::int64_t speakerFrame = std::max<std::int64_t>(0, s.audioFramePosition - s.audioFormat.latencyFrames);
  if (speakerFrame >= s.audioPulledEnd) return;
  if (s.capture && s.captured.size() >= static_cast<std::size_t>(s.audioPulledEnd))
    s.captured.resize(s.captured.size() - static_cast<std::size_t>(s.audioPulledEnd - speakerFrame));
  s.audioPulledEnd = speakerFrame;
}

void audioBeep() { ++state().beeps; }

void setAudioIdleLimitMs(int) {}

}  // namespace kl::platform

namespace kl::fake {

void setAudioFormat(platform::AudioFormat format) { state().audioFormat = format; }
bool audioRunning() { return state().audioFill != nullptr; }
void captureAudio(bool on) { state().capture = on; }
const std::vector<float>& audioSamples() { return state().captured; }
int audioDrops() { return state().audioDrops; }
int beepCount() { return state().beeps; }

}  // namespace kl::fake
