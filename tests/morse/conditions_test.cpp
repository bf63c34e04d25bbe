// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions on renders: Farnsworth gaps, extra word space, the rise
// time, the plain sound kept sample for sample, the noise at its ratio, and
// the band's seed.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "morse/band_filter.h"
#include "morse/conditions.h"
#include "morse/synth.h"
#include "tests/morse/signal_analysis.h"

namespace kl::test {
namespace {

constexpr double kTone33Hz = 698.4564628660078;  // 110 * 2^(32/12)

std::vector<VoiceNote> spacedText(const std::string& text, int tempo, const Conditions& c) {
  std::vector<VoiceNote> notes;
  for (char ch : text)
    for (const VoiceNote& n : spacedNotesOf(std::string(1, ch), 1, 33, tempo, c)) notes.push_back(n);
  return notes;
}

std::uint64_t fnv(const std::vector<float>& samples) {
  std::uint64_t h = 1469598103934665603ull;
  for (float f : samples) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    for (int k = 0; k < 4; ++k) {
      h ^= (b >> (8 * k)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

TEST(Conditions, GivenEffectiveSpeedsWeShouldRenderTheFarnsworthGapsAndKeepTheCharactersAtTheirSpeed) {
  constexpr int kRate = 48000;
  // The ARRL form: with c the character speed and s the effective speed in
  // words per minute (5 letters), the delay added to a word is
  // ta = (60 c - 37.2 s) / (c s) seconds, 3/19 of it in a character gap and
  // 7/19 in a word gap.
  const struct {
    int tempo, effectiveLpm, wordSpace;
  } cases[] = {
      {140, 25, 0}, {140, 50, 0}, {140, 99, 0}, {70, 25, 0}, {70, 5, 0}, {254, 100, 0},
      {140, 0, 0},    // off: the plain gaps
      {140, 100, 0},  // the character speed itself: the plain gaps
      {140, 0, 5},    // five units more in every word space
      {100, 30, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("tempo " + std::to_string(c.tempo) + ", effective " + std::to_string(c.effectiveLpm) + ", word space " +
                 std::to_string(c.wordSpace));
    Conditions on;
    on.effectiveLpm = c.effectiveLpm;
    on.wordSpaceUnits = c.wordSpace;
    const double unit = 8.4 / c.tempo;  // [s]
    const double cWpm = c.tempo * 5.0 / 7.0 / 5, sWpm = c.effectiveLpm / 5.0;
    double charGap = 3 * unit, wordGap = 7 * unit;
    if (c.effectiveLpm > 0 && sWpm < cWpm) {
      const double ta = (60 * cWpm - 37.2 * sWpm) / (cWpm * sWpm);
      charGap = 3 * ta / 19;
      wordGap = 7 * ta / 19;
    }
    wordGap += c.wordSpace * unit;
    // "EA E": a dit, a character gap, a dit, a dah, a word gap, a dit.
    const std::vector<float> samples = renderNotes(spacedText("EA E", c.tempo, on), c.tempo, kRate, on, 1);
    const Crossings edges = crossingsOf(envelopeOf(samples, kTone33Hz, kRate), 0.25);
    ASSERT_EQ(edges.up.size(), 4u);
    ASSERT_EQ(edges.down.size(), 4u);
    auto seconds = [](double frames) { return frames / kRate; };
    EXPECT_NEAR(seconds(edges.down[0] - edges.up[0]), unit, 1e-5);      // dit
    EXPECT_NEAR(seconds(edges.up[1] - edges.down[0]), charGap, 1e-5);   // character gap
    EXPECT_NEAR(seconds(edges.up[2] - edges.down[1]), unit, 1e-5);      // gap inside "A"
    EXPECT_NEAR(seconds(edges.down[2] - edges.up[2]), 3 * unit, 1e-5);  // dah
    EXPECT_NEAR(seconds(edges.up[3] - edges.down[2]), wordGap, 1e-5);   // word gap
  }
}

TEST(Conditions, GivenTwentyParisAtOneHundredAndEffectiveTwentyFiveWeShouldLastFourMinutes) {
  Conditions on;
  on.effectiveLpm = 25;
  std::string text;
  for (int k = 0; k < 20; ++k) text += "PARIS ";
  const std::vector<VoiceNote> notes = spacedText(text, 140, on);
  const double seconds =
      static_cast<double>(renderedFrames(notesFrom(notes), 140, 8000, on) - leadInFrames(8000)) / 8000;
  EXPECT_NEAR(seconds, 20 * 5 * 60.0 / 25, 0.001);  // 240 s, to the millisecond (the target is 0.1 %)
}

TEST(Conditions, GivenEveryConditionOffWeShouldRenderTheVerySamplesOfThePlainTone) {
  // The plain renders of this text, as they were before there were
  // conditions: frames and a hash of the samples' bits.
  const struct {
    int rate;
    std::size_t frames;
    std::uint64_t hash;
  } before[] = {
#include "tests/morse/plain_render_hashes.inc"
  };
  std::vector<VoiceNote> notes;
  for (char c : std::string("@ PARIS CQ DE JA1ZZZ 73 ?="))
    for (const VoiceNote& n : notesOf(std::string(1, c), 1, 33)) notes.push_back(n);
  EXPECT_EQ(spacedText("@ PARIS CQ DE JA1ZZZ 73 ?=", 140, Conditions{}), notes);
  for (const auto& b : before) {
    SCOPED_TRACE(b.rate);
    const std::vector<float> plain = renderNotes(notes, 140, b.rate);
    EXPECT_EQ(plain.size(), b.frames);
    EXPECT_EQ(fnv(plain), b.hash);
    EXPECT_EQ(renderNotes(notes, 140, b.rate, Conditions{}, 12345), plain);
  }
}

TEST(Conditions, GivenARiseTimeWeShouldShapeEachEdgeOverItAndKeepTheHalfAmplitudeInstants) {
  constexpr int kRate = 48000;
  for (int riseMs : {1, 5, 10}) {
    SCOPED_TRACE(riseMs);
    Conditions on;
    on.riseMs = riseMs;
    const std::vector<float> samples = renderNotes(notesOf("T", 1, 33), 140, kRate, on, 1);
    // The sound starts half an edge before the ideal key-down and ends half
    // an edge after the ideal key-up.
    std::size_t first = 0, last = samples.size() - 1;
    while (first < samples.size() && samples[first] == 0) ++first;
    while (last > 0 && samples[last] == 0) --last;
    const double keyDown = leadInFrames(kRate, riseMs / 1000.0), keyUp = keyDown + 3 * 8.4 / 140 * kRate;
    const double half = riseMs / 2000.0 * kRate;
    EXPECT_NEAR(static_cast<double>(first), keyDown - half, 1.5);
    EXPECT_NEAR(static_cast<double>(last), keyUp + half, 1.5);
    const Crossings edges = crossingsOf(envelopeOf(samples, kTone33Hz, kRate), 0.25);
    ASSERT_EQ(edges.up.size(), 1u);
    EXPECT_NEAR((edges.down[0] - edges.up[0]) / kRate, 3 * 8.4 / 140, 2e-5);
  }
}

// Power in `widthHz` around `hz`, from DFTs of one-second pieces [linear, a
// mean square].
double bandPower(const std::vector<float>& x, std::size_t from, int rate, double hz, double widthHz) {
  const std::size_t n = static_cast<std::size_t>(rate);
  double sum = 0;
  int pieces = 0;
  for (std::size_t at = from; at + n <= x.size(); at += n, ++pieces) {
    for (int k = static_cast<int>(std::ceil(hz - widthHz / 2)); k <= static_cast<int>(std::floor(hz + widthHz / 2)); ++k) {
      const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * k / static_cast<double>(n));
      std::complex<double> turn = 1, term = 0;
      for (std::size_t i = 0; i < n; ++i, turn *= step) term += static_cast<double>(x[at + i]) * turn;
      sum += 2 * std::norm(term) / (static_cast<double>(n) * static_cast<double>(n));
    }
  }
  return sum / pieces;
}

TEST(Conditions, GivenANoiseSettingWeShouldMeasureThatRatioInFiveHundredHertzAroundTheTone) {
  constexpr int kRate = 8000;
  const int tempo = 70;  // dahs of 0.36 s
  for (int snr : {-10, 10, 30}) {
    SCOPED_TRACE(snr);
    Conditions on;
    on.noise = true;
    on.snrDb = snr;
    const std::vector<VoiceNote> marks = spacedText("TTTTTTTTTTTTTTTTTTTT", tempo, on);
    std::vector<VoiceNote> rests = marks;
    for (VoiceNote& n : rests) n.value = 0;
    const std::vector<float> both = renderNotes(marks, tempo, kRate, on, 99);
    const std::vector<float> noise = renderNotes(rests, tempo, kRate, on, 99);
    ASSERT_EQ(both.size(), noise.size());
    // The tone alone is what the noise leaves; its key-down power is
    // measured inside the dahs, clear of their edges.
    const double dah = 3 * 8.4 / tempo * kRate, unit = 8.4 / tempo * kRate;
    double tonePower = 0;
    std::size_t count = 0;
    for (int k = 0; k < 20; ++k) {
      const double start = leadInFrames(kRate) + k * 6 * unit;
      for (auto i = static_cast<std::size_t>(start + 0.1 * dah); i < static_cast<std::size_t>(start + 0.9 * dah); ++i) {
        const double s = static_cast<double>(both[i]) - noise[i];
        tonePower += s * s;
        ++count;
      }
    }
    tonePower /= static_cast<double>(count);
    const double noisePower = bandPower(noise, kRate / 10, kRate, kTone33Hz, 500);
    EXPECT_NEAR(10 * std::log10(tonePower / noisePower), snr, 1.0);
  }
}

TEST(Conditions, GivenTheBandWeShouldDrawItFromTheSeedAndNeverClip) {
  Conditions on;
  on.noise = true;
  on.snrDb = -10;
  on.filterHz = 500;
  on.qsbDepthDb = 20;
  on.qsbPeriodS = 2;
  on.qrmStations = 3;
  on.qrnPerMinute = 60;
  on.qrnStrengthDb = 20;
  const std::vector<VoiceNote> notes = spacedText("CQ CQ DE JA1ZZZ K   ", 140, on);
  const std::vector<float> first = renderNotes(notes, 140, 8000, on, 7);
  EXPECT_EQ(renderNotes(notes, 140, 8000, on, 7), first);
  EXPECT_NE(renderNotes(notes, 140, 8000, on, 8), first);
  float peak = 0;
  for (float s : first) peak = std::max(peak, std::fabs(s));
  EXPECT_LT(peak, 1.0f);
  EXPECT_GT(peak, 0.1f);
}

TEST(Conditions, GivenNoiseWeShouldHearTheWantedSignalThroughTheReceiversFilterAndTheHeadroomAlone) {
  constexpr int kRate = 8000;
  Conditions on;
  on.noise = true;
  on.snrDb = 20;
  on.qrmStations = 2;
  const std::vector<VoiceNote> marks = spacedText("PARIS PARIS", 140, on);
  std::vector<VoiceNote> rests = marks;
  for (VoiceNote& n : rests) n.value = 0;
  std::vector<float> clean = renderNotes(marks, 140, kRate);
  // The receiver's filter takes the wanted signal with the air.
  BandFilter filter;
  filterStart(filter, on.filterHz, kRate, kTone33Hz);
  for (float& s : clean) s = static_cast<float>(filterNext(filter, s));
  const std::vector<float> both = renderNotes(marks, 140, kRate, on, 3);
  const std::vector<float> band = renderNotes(rests, 140, kRate, on, 3);
  ASSERT_EQ(clean.size(), both.size());
  // The headroom gain, from the peak of the tone alone.
  double gain = 0;
  for (std::size_t i = kRate / 10; i < clean.size(); ++i)
    if (std::fabs(clean[i]) > 0.45) gain = (both[i] - band[i]) / clean[i];
  ASSERT_GT(gain, 0.1);
  for (std::size_t i = kRate / 10; i < clean.size(); ++i) ASSERT_NEAR(both[i] - band[i], gain * clean[i], 1e-5) << i;
}

}  // namespace
}  // namespace kl::test
