// SPDX-License-Identifier: GPL-3.0-or-later
// The sidetone's stream into the private server's null sink, recorded: every
// press of a straight key sounds once and whole, from a stream that lies idle
// (not filled at all) between the presses.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>

#include "bench/live_audio.h"
#include "seams/key_input.h"
#include "seams/sidetone_output.h"

namespace kl {
namespace {

constexpr double kToneHz = 600;  // [Hz]

// A plain tone that follows the key, with 2 ms ramps.
struct StraightTone {
  std::atomic<bool> down{false};
  std::atomic<int> calls{0};
  double level = 0, phase = 0;
};

void takeEdge(const platform::KeyEdge& edge, void* user) { static_cast<StraightTone*>(user)->down.store(edge.down); }

bool fillTone(float* out, int frames, std::int64_t, void* user) {
  auto& tone = *static_cast<StraightTone*>(user);
  tone.calls.fetch_add(1);
  const bool down = tone.down.load();
  for (int i = 0; i < frames; ++i) {
    tone.level = std::clamp(tone.level + (down ? 1.0 : -1.0) / 96, 0.0, 1.0);
    out[i] = static_cast<float>(0.5 * tone.level * std::sin(2 * std::numbers::pi * tone.phase));
    tone.phase += kToneHz / 48000;
    tone.phase -= std::floor(tone.phase);
  }
  return down || tone.level > 0;
}

void edge(bool down) {
  platform::handKeyEdge({platform::KeyContact::Straight, down, 0, platform::KeySource::Keyboard});
}

TEST(SidetoneLive, givenAStraightKeyPressedThreeTimesWeShouldRecordThreeWholeMarksAndAnIdleStreamBetween) {
  ASSERT_TRUE(live::pulseaudioInstalled()) << "pulseaudio and pulseaudio-utils are not installed";
  live::PrivateServer server;
  live::Recorder recorder;
  std::string why;
  ASSERT_TRUE(live::startRecordedServer(server, recorder, why)) << why;
  live::awaitSinkSettled(server);
  StraightTone tone;
  platform::setKeyEdgeReceiver(takeEdge, &tone);
  const platform::AudioFormat format = platform::startSidetoneOutput(fillTone, &tone);
  EXPECT_FALSE(format.silent);
  // A key-down in the first moments of a fresh stream loses its start: the
  // null sink, which had rendered ahead before the stream came, takes back
  // only part of that (some 20 ms of a first mark keyed at once). A key is
  // not pressed that soon after the sending area opens.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int idleCalls = -1;
  for (int press = 0; press < 3; ++press) {
    edge(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    edge(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the tail plays out
    const int before = tone.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (press == 0) idleCalls = tone.calls.load() - before;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  platform::stopSidetoneOutput();
  platform::setKeyEdgeReceiver(nullptr, nullptr);
  live::stopRecording(recorder);
  live::removePrivateServer(server);

  EXPECT_EQ(idleCalls, 0) << "the idle stream was filled";
  const live::Keying keying = live::measureKeying(recorder.samples, kToneHz, live::kRecordRate);
  ASSERT_EQ(keying.down.size(), 3u) << "a press lost, or a mark broken";
  ASSERT_EQ(keying.up.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Held 100 ms by a sleeping thread: the mark is as long, give or take
    // the pieces it starts and ends in and the sleep's own slack.
    const double heldMs = (keying.up[i] - keying.down[i]) * 1000 / live::kRecordRate;
    EXPECT_GT(heldMs, 90) << "mark " << i;
    EXPECT_LT(heldMs, 140) << "mark " << i;
  }
}

}  // namespace
}  // namespace kl
