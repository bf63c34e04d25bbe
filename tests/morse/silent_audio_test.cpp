// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt platform's audio output without a device, and the sound service
// over it: real threads, the program thread woken by the audio thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "seams/audio_output.h"
#include "morse/synth.h"
#include "seams/clock.h"
#include "seams/event_loop.h"
#include "runtime/runtime.h"

namespace kl {
namespace {

struct Pulled {
  std::atomic<std::int64_t> expected{0};
  std::atomic<int> fills{0};
  std::atomic<bool> consecutive{true};
};

bool countingFill(float* out, int frames, std::int64_t position, void* user) {
  auto& pulled = *static_cast<Pulled*>(user);
  if (position != pulled.expected.load()) pulled.consecutive = false;
  pulled.expected = position + frames;
  for (int i = 0; i < frames; ++i) out[i] = 0;
  if (++pulled.fills == 20) platform::postWake();
  return true;
}

TEST(SilentOutput, givenNoDeviceWeShouldPullTheSourceInConsecutiveBuffersAndWakeTheProgram) {
  Pulled pulled;
  const platform::AudioFormat format = platform::startAudioOutput(countingFill, &pulled);
  EXPECT_TRUE(format.silent);
  EXPECT_EQ(format.sampleRate, 48000);
  EXPECT_EQ(format.bufferFrames, 1024);
  // A second start keeps the first source.
  EXPECT_EQ(platform::startAudioOutput(countingFill, nullptr).sampleRate, 48000);
  platform::audioBeep();
  waitUntil([&] { return pulled.fills.load() >= 20; });
  EXPECT_TRUE(pulled.consecutive.load());
  platform::stopAudioOutput();
  const int fills = pulled.fills.load();
  EXPECT_GE(fills, 20);
}

TEST(SilentOutput, givenACharacterOnTheRealPlatformWeShouldReturnOnceItHasBeenPlayed) {
  resetSoundService();
  resetSettings();
  OpenSound();
  SetVoiceAccent(1, 255, 255, 1, 200);
  settings.currentChar = "E";
  CWCODE();
  EXPECT_EQ(CountVoiceNotes(1), 0);
  EXPECT_TRUE(soundFormat().silent);
  CloseSound();
  platform::stopAudioOutput();
  resetSoundService();
}

TEST(SilentOutput, givenAPlayWithoutADeviceWeShouldKeepItsPaceAndItsAudioClockOnTheMonotonicClock) {
  resetSoundService();
  resetSettings();
  OpenSound();
  SetVoiceAccent(1, 253, 255, 1, 200);
  const std::int64_t startUs = platform::monotonicUs();
  for (char c : std::string("PARIS")) {
    settings.currentChar = std::string(1, c);
    CWCODE();
  }
  waitUntilHeard({});  // CWCODE returns up to a buffer and the program's slack early
  const std::int64_t playedUs = platform::monotonicUs() - startUs;
  // The last mark of S ends 43 units after P's first key-down, and the
  // silent "speaker" is one fill behind: a silent output that pulled as fast
  // as it could would end at once, one that stalled would end late.
  const double keyedUs = 43 * unitSeconds(253) * 1e6 + 1024 * 1e6 / 48000;
  EXPECT_NEAR(static_cast<double>(playedUs), keyedUs, 0.05 * keyedUs);
  // The clock's frame reaches the "speaker" at the moment the clock says.
  const platform::AudioClock clock = platform::audioClock();
  ASSERT_TRUE(clock.known);
  EXPECT_TRUE(soundFormat().silent);
  EXPECT_NEAR(static_cast<double>(clock.monotonicUs - platform::monotonicUs()), 0.0, 50000.0);
  CloseSound();
  platform::stopAudioOutput();
  resetSoundService();
}

}  // namespace
}  // namespace kl
