// SPDX-License-Identifier: GPL-3.0-or-later
// The wanted signal through the receiver's filter: its group delay, and a
// dit's overshoot, ring and delay, against an analog Butterworth band-pass
// worked out from the prototype's poles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "morse/band.h"
#include "morse/conditions.h"
#include "morse/synth.h"
#include "tests/morse/butterworth_reference.h"

namespace kl::test {
namespace {

constexpr double kTone33Hz = 698.4564628660078;  // 110 * 2^(32/12)
constexpr int kOrder = kBandFilterSections;  // the prototype's: one section for each of its poles
constexpr int kTempo150Lpm = 210;                    // 150 letters/min, a unit of 40 ms

Conditions noiseThrough(int filterHz, int riseMs = 5) {
  Conditions c;
  c.noise = true;
  c.snrDb = 30;
  c.filterHz = filterHz;
  c.riseMs = riseMs;
  return c;
}

TEST(BandRing, GivenEachFilterWeShouldDelayTheWantedToneByTheGroupDelayOfTheButterworthItIsDesignedFrom) {
  struct Case {
    int width, rate;
    double toneHz;
  };
  const Case cases[] = {{250, 48000, kTone33Hz}, {500, 48000, kTone33Hz}, {250, 8000, kTone33Hz},
                        {500, 8000, kTone33Hz},  {2400, 48000, kTone33Hz}, {250, 44100, 1200},
                        {500, 16000, 440}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " Hz at " + std::to_string(c.rate) + " Hz about " + std::to_string(c.toneHz));
    Band band;
    bandStart(band, noiseThrough(c.width), c.rate, c.toneHz, 0.5, 40, 1);
    double low = 0, high = 0;
    bandFilterEdges(c.toneHz, c.width, c.rate, low, high);
    // The prewarped analog design: its delay in tan units, times dW/dw.
    const AnalogBandPass warped = analogBandPass(kOrder, low, high, c.rate);
    const double w = std::tan(std::numbers::pi * c.toneHz / c.rate);
    const double expected = analogGroupDelay(warped, w) * (1 + w * w) / 2 / c.rate;
    EXPECT_NEAR(bandWantedDelaySeconds(band), expected, 1e-9);
  }
  // At the centre of the narrow filters, as the analog filter's: 2/B times
  // the prototype's delay at 0, the sum of 1 / (c sin) over its poles.
  const struct {
    int width;
    double ms;
  } centre[] = {{250, 5.3882}, {500, 2.6941}};
  for (const auto& c : centre) {
    Band band;
    bandStart(band, noiseThrough(c.width), 48000, kTone33Hz, 0.5, 40, 1);
    EXPECT_NEAR(bandWantedDelaySeconds(band) * 1e3, c.ms, 0.005) << c.width;
    double low = 0, high = 0;
    bandFilterEdges(kTone33Hz, c.width, 48000, low, high);
    const AnalogBandPass analog = analogBandPass(kOrder, low, high);
    EXPECT_NEAR(analogGroupDelay(analog, 2 * std::numbers::pi * kTone33Hz) * 1e3, c.ms, 0.0005);
    // The ring falls 40 dB in ln 100 time constants of the slowest pole.
    double slowest = 1e9;
    for (const std::complex<double> p : analog.poles) slowest = std::min(slowest, -p.real());
    EXPECT_NEAR(bandWantedRingSeconds(band), std::log(100.0) / slowest, 0.01 * std::log(100.0) / slowest) << c.width;
  }
  // No band, no filter: the plain tone is heard where it is made.
  Band off;
  bandStart(off, Conditions{}, 48000, kTone33Hz, 0.5, 40, 1);
  EXPECT_EQ(bandWantedDelaySeconds(off), 0);
}

// A dit under the band less the band alone (the same seed: the same noise,
// and without fading the band is linear), over the headroom's gain: the dit
// as the receiver's filter gives it.
std::vector<float> filteredDit(const Conditions& on, int rate) {
  const std::vector<VoiceNote> dit = notesOf("E", 1, 33);
  std::vector<VoiceNote> rest = dit;
  for (VoiceNote& n : rest) n.value = 0;
  const std::vector<float> both = renderNotes(dit, kTempo150Lpm, rate, on, 7);
  const std::vector<float> band = renderNotes(rest, kTempo150Lpm, rate, on, 7);
  Band gainOf;
  bandStart(gainOf, on, rate, kTone33Hz, 0.5, 40, 7);
  std::vector<float> heard(both.size());
  for (std::size_t i = 0; i < both.size(); ++i) heard[i] = static_cast<float>((both[i] - band[i]) / gainOf.gain);
  return heard;
}

TEST(BandRing, GivenANarrowFilterWeShouldRingTheDitAsTheAnalogButterworthDoes) {
  // 150 letters/min, a dit of 40 ms and the rest after it (the render's
  // tail holds the ring), at 48 kHz; the keyed edge of 1 ms (a hard key)
  // and the default 5 ms. The figures of the analog filter: the overshoot,
  // the strongest lobe after the first null (kNoRing: none, the envelope
  // falls straight into the floor), and where the rising edge reaches half
  // the level, after the plain dit's (its group delay, 5.39 and 2.69 ms at
  // the centre, is that of its slowest part).
  constexpr double kNoRing = -100;
  struct Case {
    int width, riseMs;
    double overshootPercent, ringDb, delayMs;
  };
  const Case cases[] = {
      {250, 1, 12.64, -16.68, 5.694}, {250, 5, 9.38, -19.12, 5.727},
      {500, 1, 8.22, -24.18, 2.762},  {500, 5, 3.79, kNoRing, 2.802},
  };
  constexpr int kRate = 48000;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " Hz, " + std::to_string(c.riseMs) + " ms edges");
    const Conditions on = noiseThrough(c.width, c.riseMs);
    Conditions plain;
    plain.riseMs = c.riseMs;
    const std::vector<float> clean = renderNotes(notesOf("E", 1, 33), kTempo150Lpm, kRate, plain, 7);
    std::vector<float> padded = clean;
    const std::vector<float> heard = filteredDit(on, kRate);
    padded.resize(heard.size(), 0.0f);
    double low = 0, high = 0;
    bandFilterEdges(kTone33Hz, c.width, kRate, low, high);
    const std::vector<double> analog = analogResponse(analogBandPass(kOrder, low, high), padded, kRate);

    const RingFigures in = ringFigures(halfCyclePeaks(padded), 0.5);
    const RingFigures ours = ringFigures(halfCyclePeaks(heard), 0.5);
    const RingFigures reference = ringFigures(halfCyclePeaks(analog), 0.5);
    const double oursDelayMs = (ours.riseAtFrame - in.riseAtFrame) * 1e3 / kRate;
    const double referenceDelayMs = (reference.riseAtFrame - in.riseAtFrame) * 1e3 / kRate;
    // The reference is what the table says...
    EXPECT_NEAR(reference.overshootPercent, c.overshootPercent, 0.01);
    if (c.ringDb == kNoRing) {
      EXPECT_LT(reference.ringDb, -60);
      EXPECT_LT(ours.ringDb, -60);
    } else {
      EXPECT_NEAR(reference.ringDb, c.ringDb, 0.01);
      EXPECT_NEAR(ours.ringDb, reference.ringDb, 0.1);
    }
    EXPECT_NEAR(referenceDelayMs, c.delayMs, 0.001);
    // ...and the band's dit keeps to it.
    EXPECT_NEAR(ours.overshootPercent, reference.overshootPercent, 0.2);
    EXPECT_NEAR(oursDelayMs, referenceDelayMs, 0.01);
    // Sample by sample, within half a percent of the key-down level.
    double worst = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) worst = std::max(worst, std::fabs(heard[i] - analog[i]));
    EXPECT_LT(worst, 0.005 * 0.5);
  }
}

TEST(BandRing, GivenATextEndingInAMarkWeShouldRenderItsRingWholeAndSayHowLongTheRenderIs) {
  constexpr int kRate = 8000;
  std::vector<VoiceNote> mark = notesOf("E", 1, 33);
  while (!mark.empty() && mark.back().value == 0) mark.pop_back();
  ASSERT_EQ(mark.size(), 1u);
  const Conditions on = noiseThrough(250, 1);
  Conditions plainOn;
  plainOn.riseMs = 1;
  const std::vector<float> plain = renderNotes(mark, kTempo150Lpm, kRate, plainOn, 7);
  const std::vector<float> under = renderNotes(mark, kTempo150Lpm, kRate, on, 7);
  EXPECT_EQ(static_cast<std::int64_t>(under.size()), renderedFrames(notesFrom(mark), kTempo150Lpm, kRate, on));
  // Longer than the plain tone's by the filter's delay and its ring down by
  // 40 dB...
  Band band, alone;
  bandStart(band, on, kRate, kTone33Hz, 0.5, 40, 7);
  bandStart(alone, on, kRate, kTone33Hz, 0.5, 40, 7);
  const double tail = (bandWantedDelaySeconds(band) + bandWantedRingSeconds(band)) * kRate;
  EXPECT_NEAR(static_cast<double>(under.size() - plain.size()), tail, 1.0);
  // ...by when the mark through the band (less the band alone) has rung out.
  std::vector<float> heard = plain, silence(under.size(), 0.0f);
  heard.resize(under.size(), 0.0f);
  bandMix(band, heard.data(), static_cast<int>(heard.size()));
  bandMix(alone, silence.data(), static_cast<int>(silence.size()));
  double last = 0;
  for (std::size_t i = heard.size() - kRate / 1000; i < heard.size(); ++i)
    last = std::max(last, std::fabs(static_cast<double>(heard[i] - silence[i])) / band.gain);
  EXPECT_LT(last, 0.5 * 0.01);
}

TEST(BandRing, GivenABandFadingOutWeShouldFilterThePlaysLastMarksUntilTheyHaveRungOutThenGoOff) {
  constexpr int kRate = 8000;
  Band band;
  bandStart(band, noiseThrough(250), kRate, kTone33Hz, 0.5, 40, 3);
  // Silence mixed with the band, a block at a time.
  std::vector<float> block(80);
  auto mixSilence = [&](bool wantedToCome) {
    std::fill(block.begin(), block.end(), 0.0f);
    bandMix(band, block.data(), 80, wantedToCome);
  };
  for (int i = 0; i < 20; ++i) mixSilence(false);
  bandStop(band);
  // Faded out (50 ms) and the noise rung out, but a mark of the play is
  // still to come: on.
  for (int i = 0; i < 20; ++i) mixSilence(true);
  ASSERT_EQ(band.level, 0);
  EXPECT_TRUE(band.on);
  // The mark, through the filter: delayed by it.
  std::vector<float> mark(400);
  for (std::size_t i = 0; i < mark.size(); ++i) mark[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * kTone33Hz * i / kRate));
  bandMix(band, mark.data(), 400, true);
  EXPECT_LT(std::fabs(mark[0]), 1e-3);
  EXPECT_TRUE(bandSounding(band));
  // Then silence: on while it rings, off once it has rung out, and nothing
  // after that is filtered.
  int blocks = 0;
  while (band.on && blocks < 100) {
    mixSilence(false);
    ++blocks;
  }
  EXPECT_FALSE(band.on);
  EXPECT_GT(blocks, 2);
  EXPECT_LT(blocks, 30);
  EXPECT_FALSE(bandSounding(band));
}

}  // namespace
}  // namespace kl::test
