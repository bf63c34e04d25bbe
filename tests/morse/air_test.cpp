// SPDX-License-Identifier: GPL-3.0-or-later
// The pileup's callers on the air, heard through the fake platform's audio
// output: where their marks start, when they are heard, how they go quiet,
// and their pitches in the spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "morse/air.h"
#include "morse/synth.h"
#include "tests/morse/morse_fixture.h"
#include "tests/morse/signal_analysis.h"

namespace kl::test {
namespace {

// 16 kHz, fills of 80 frames (5 ms), 80 frames of latency.
constexpr int kRate = 16000;
constexpr int kBuffer = 80;
constexpr double kToneHz = 698.4564628660078;  // note 33
constexpr double kUnitFrames = 0.06 * kRate;   // at 100 letters/min
constexpr double kEdgeFrames = 0.005 * kRate;
// The receiver's 2400 Hz filter delays what goes through it by about a
// millisecond; a key instant is looked for within this after its mark.
constexpr double kFilterDelayFrames = 0.002 * kRate;

class Air : public MorseTest {
 protected:
  void SetUp() override {
    MorseTest::SetUp();
    fake::setAudioFormat({kRate, kBuffer, kBuffer, false, 0});
    fake::captureAudio(true);
    OpenSound();
    SetVoiceAccent(1, 140, 255, 1, 200);
    airOpen(7);
  }
  void TearDown() override {
    airClose();
    CloseSound();
    MorseTest::TearDown();
  }
  // Plays on until the clock reaches `us`.
  static void playUntilUs(std::int64_t us) {
    waitUntil([] { return false; }, (us + 999) / 1000);
  }
  static CallerSetting caller(double offsetHz, int speedLpm = 100) {
    CallerSetting setting;
    setting.offsetHz = offsetHz;
    setting.speedLpm = speedLpm;
    return setting;
  }
  // The learner's "E", queued as CWCODE queues it; returns where the queue
  // ends [frames].
  double queueLearnersE() {
    calls.clear();
    for (const VoiceNote& note : notesOf("E", 1, 33)) QueueVoiceNote(note);
    StartSound();
    for (const SoundCall& call : calls)
      if (call.kind == SoundCall::Start) return call.endFrame;
    return -1;
  }
};

struct Envelope {
  std::vector<double> level;
  double peak = 0;
  Crossings edges;
};
Envelope envelopeAt(double hz) {
  Envelope e;
  e.level = envelopeOf(fake::audioSamples(), hz, kRate);
  e.peak = *std::max_element(e.level.begin(), e.level.end());
  e.edges = crossingsOf(e.level, e.peak / 2);
  return e;
}

TEST_F(Air, givenTheLearnersCallQueuedWeShouldKeyTheCallerTheDelayAfterItsEndAndTellWhenItIsHeard) {
  const double queueEnd = queueLearnersE();
  ASSERT_GT(queueEnd, 0);
  airSetCaller(0, caller(300));
  const std::optional<std::int64_t> heardUs = airSend(0, "EE", 0.5);
  ASSERT_TRUE(heardUs.has_value());
  // E, three units, E: its last mark ends five units after its first key-down.
  const double firstDown = queueEnd + 0.5 * kRate;
  const double lastUp = firstDown + 5 * kUnitFrames;
  playUntilUs(*heardUs - 10000);  // the fake's clock moves a fill (5 ms) at a time
  EXPECT_TRUE(airSending(0));
  playUntilUs(*heardUs + 10000);
  EXPECT_FALSE(airSending(0));
  pauseSteps(5);

  Envelope e = envelopeAt(kToneHz + 300);
  // The learner's own mark, 300 Hz off, leaks into the envelope too.
  const auto fromQueueEnd = [queueEnd](std::vector<double>& at) {
    at.erase(at.begin(), std::lower_bound(at.begin(), at.end(), queueEnd));
  };
  fromQueueEnd(e.edges.up);
  fromQueueEnd(e.edges.down);
  ASSERT_EQ(e.edges.up.size(), 2u);
  ASSERT_EQ(e.edges.down.size(), 2u);
  EXPECT_GE(e.edges.up[0], firstDown);
  EXPECT_LE(e.edges.up[0], firstDown + kFilterDelayFrames);
  EXPECT_GE(e.edges.down[1], lastUp);
  EXPECT_LE(e.edges.down[1], lastUp + kFilterDelayFrames);
  // Told as heard: its key-up through the filter, a fill of latency on.
  EXPECT_NEAR(static_cast<double>(*heardUs), (e.edges.down[1] + kBuffer) * 1e6 / kRate, 250);
}

TEST_F(Air, givenNothingQueuedWeShouldKeyTheCallerFromTheNextFillAndFollowItsOwnLastCall) {
  playUntilUs(100000);
  const double nextFill = static_cast<double>(fake::nowUs()) * kRate / 1e6;  // the fake pulls as its clock gets there
  airSetCaller(2, caller(-250));
  const std::optional<std::int64_t> firstUs = airSend(2, "E", 0);
  const std::optional<std::int64_t> secondUs = airSend(2, "E", 0);  // after its own, a word gap on
  ASSERT_TRUE(firstUs && secondUs);
  playUntilUs(*secondUs + 50000);
  const Envelope e = envelopeAt(kToneHz - 250);
  ASSERT_EQ(e.edges.up.size(), 2u);
  EXPECT_GE(e.edges.up[0], nextFill);
  EXPECT_LE(e.edges.up[0], nextFill + kEdgeFrames / 2 + kFilterDelayFrames);
  EXPECT_NEAR(e.edges.up[1] - e.edges.down[0], 7 * kUnitFrames, 2);
  EXPECT_NEAR(static_cast<double>(*secondUs - *firstUs), 8 * kUnitFrames * 1e6 / kRate, 1);
}

// What takes a sounding caller off: a hush, its removal, or another caller
// set in its slot.
enum class Ending { Hush, Remove, Replace };
class AirEnding : public Air, public ::testing::WithParamInterface<Ending> {};

TEST_P(AirEnding, givenACallerSoundingWeShouldBringItDownAlongItsEdgeAtTheNextFillAndKeepItQuiet) {
  constexpr double offsetHz = -400;  // the lowest pitch: a step would stand out most against its sine
  airSetCaller(1, caller(offsetHz, 20));
  ASSERT_TRUE(airSend(1, "TTT", 0));  // dahs of 0.9 s
  playUntilUs(400000);
  const double cutAt = static_cast<double>(fake::nowUs()) * kRate / 1e6 + kEdgeFrames / 2;
  switch (GetParam()) {
    case Ending::Hush: airHush(1); break;
    case Ending::Remove: airRemoveCaller(1); break;
    case Ending::Replace: airSetCaller(1, caller(+350)); break;
  }
  if (GetParam() == Ending::Replace) airSend(1, "E", 0);
  // Heard to its end once the fall has reached the speaker (a fill later).
  playUntilUs(fake::nowUs() + 15000);
  if (GetParam() != Ending::Replace) {
    EXPECT_FALSE(airSending(1));
  }
  playUntilUs(1200000);

  const std::vector<float>& samples = fake::audioSamples();
  const Envelope e = envelopeAt(kToneHz + offsetHz);
  ASSERT_EQ(e.edges.down.size(), 1u);
  EXPECT_GE(e.edges.down[0], cutAt);
  EXPECT_LE(e.edges.down[0], cutAt + kFilterDelayFrames);
  // No sample moves further than the caller's sine can at its peak: a cut
  // without its edge would step.
  const double sinePeak = e.peak;
  const double mostStep = 2 * std::numbers::pi * (kToneHz + offsetHz) / kRate * sinePeak * 1.2;
  const size_t from = static_cast<size_t>(cutAt) - 400, to = static_cast<size_t>(cutAt) + 400;
  double step = 0;
  for (size_t i = from; i < to; ++i) step = std::max(step, static_cast<double>(std::fabs(samples[i] - samples[i - 1])));
  EXPECT_LT(step, mostStep);
  // Quiet at its pitch from 20 ms after the cut on.
  const size_t quietFrom = static_cast<size_t>(cutAt + 0.02 * kRate);
  const double left = *std::max_element(e.level.begin() + static_cast<long>(quietFrom), e.level.end());
  EXPECT_LT(left, sinePeak * 1e-3);
  if (GetParam() == Ending::Replace) {
    // The new caller keys only once the old one has fallen quiet.
    const Envelope next = envelopeAt(kToneHz + 350);
    ASSERT_EQ(next.edges.up.size(), 1u);
    EXPECT_GE(next.edges.up[0], cutAt + kEdgeFrames / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, AirEnding, ::testing::Values(Ending::Hush, Ending::Remove, Ending::Replace));

TEST_F(Air, givenEverythingSilencedAtOnceWeShouldHushTheCallersFromWhatTheSpeakerPlaysNext) {
  airSetCaller(1, caller(100, 20));
  ASSERT_TRUE(airSend(1, "TTT", 0));
  playUntilUs(400000);
  // What the output held is dropped: the speaker plays the next fill next.
  const double speakerFrame = static_cast<double>(fake::nowUs()) * kRate / 1e6 - kBuffer;
  silenceAtOnce();
  playUntilUs(600000);
  const Envelope e = envelopeAt(kToneHz + 100);
  ASSERT_EQ(e.edges.down.size(), 1u);
  EXPECT_LE(e.edges.down[0], speakerFrame + kEdgeFrames + kFilterDelayFrames);
  const size_t quietFrom = static_cast<size_t>(speakerFrame + 0.02 * kRate);
  EXPECT_LT(*std::max_element(e.level.begin() + static_cast<long>(quietFrom), e.level.end()), e.peak * 1e-3);
  EXPECT_FALSE(airSending(1));
}

TEST_F(Air, givenSixCallersAtOnceWeShouldFindEachAtItsOwnPitchInTheSpectrum) {
  const double offsets[kMostCallers] = {-370, -210, -70, 80, 220, 390};
  for (int k = 0; k < kMostCallers; ++k) {
    CallerSetting setting = caller(offsets[k], 90 + 8 * k);
    setting.levelDb = -k;  // each its own strength too
    airSetCaller(k, setting);
  }
  std::int64_t lastUs = 0;
  for (int k = 0; k < kMostCallers; ++k) lastUs = std::max(lastUs, airSend(k, "CQ TEST DE JA1ZZZ", 0.01 * k).value_or(0));
  playUntilUs(lastUs + 50000);

  const std::vector<double> spectrum = windowed(fake::audioSamples());
  for (int k = 0; k < kMostCallers; ++k) {
    const double hz = kToneHz + offsets[k];
    // The strongest line within 30 Hz of the pitch is at the pitch (a voice
    // starts each mark where its last one stopped, which smears the line).
    double bestHz = 0, best = 0;
    for (double f = hz - 30; f <= hz + 30; f += 0.5)
      if (const double level = spectrumAt(spectrum, f, kRate); level > best) best = level, bestHz = f;
    EXPECT_NEAR(bestHz, hz, 4) << "caller " << k;
    // Halfway to the next pitch the spectrum is far down.
    const double between = spectrumAt(spectrum, hz + 35, kRate);
    EXPECT_LT(decibels(between / best), -20) << "caller " << k;
  }
}

TEST_F(Air, givenNoConditionsWeShouldHearTheCallersCleanAndTheLearnersToneAsAlwaysOnceTheAirCloses) {
  airSetCaller(0, caller(150));
  const std::optional<std::int64_t> heardUs = airSend(0, "E", 0);
  ASSERT_TRUE(heardUs);
  playUntilUs(*heardUs + 100000);
  const std::vector<float>& samples = fake::audioSamples();
  // Nothing but the caller: silent before it and, after the filter's tail, after it.
  const Envelope e = envelopeAt(kToneHz + 150);
  ASSERT_EQ(e.edges.down.size(), 1u);
  double noise = 0;
  for (size_t i = static_cast<size_t>(e.edges.down[0] + 0.03 * kRate); i < samples.size(); ++i)
    noise = std::max(noise, static_cast<double>(std::fabs(samples[i])));
  EXPECT_LT(noise, e.peak * 1e-4);

  airClose();
  pauseSteps(20);
  const size_t before = samples.size();
  queueLearnersE();
  pauseSteps(40);
  double peak = 0;
  for (size_t i = before; i < samples.size(); ++i) peak = std::max(peak, static_cast<double>(std::fabs(samples[i])));
  EXPECT_NEAR(peak, 0.5, 1e-3);  // the plain tone's level, no headroom taken for callers
}

}  // namespace
}  // namespace kl::test
