// SPDX-License-Identifier: GPL-3.0-or-later
// The band's receiver: its filter's response, and its AGC holding a fading
// signal's level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "morse/band.h"
#include "morse/conditions.h"
#include "morse/synth.h"
#include "tests/morse/signal_analysis.h"

namespace kl::test {
namespace {

constexpr double kTone33Hz = 698.4564628660078;  // 110 * 2^(32/12)

Band bandWith(int filterHz, int rate, double toneHz = kTone33Hz) {
  Conditions c;
  c.noise = true;
  c.filterHz = filterHz;
  Band band;
  bandStart(band, c, rate, toneHz, 0.5, 40, 1);
  return band;
}

// Where a narrow filter of `width` (its -6 dB width) is `share` times as
// wide, geometrically about the tone [Hz].
double lowerEdge(double share, double width, double tone) {
  const double w = share * width;
  return (std::sqrt(w * w + 4 * tone * tone) - w) / 2;
}

TEST(Band, GivenEachReceiverFilterWeShouldPassTheToneAndCutTheSkirtsAsStated) {
  // Twelfth-order Butterworth: -6 dB at the stated width; -60 dB at 2.887
  // times it; -3 dB at 0.912 times it.
  struct Case {
    int width, rate;
    double hz, db, within;
  };
  const double t = kTone33Hz;
  const Case cases[] = {
      {500, 48000, t, 0.0, 0.01},
      {500, 48000, lowerEdge(1, 500, t), -6.0, 0.05},
      {500, 48000, lowerEdge(1, 500, t) + 500, -6.0, 0.05},
      {500, 48000, lowerEdge(0.912, 500, t), -3.0, 0.1},
      {500, 48000, lowerEdge(2.887, 500, t), -60.0, 0.5},
      {500, 48000, lowerEdge(2.887, 500, t) + 2.887 * 500, -60.0, 0.5},
      {500, 8000, lowerEdge(1, 500, t), -6.0, 0.05},
      {250, 48000, t, 0.0, 0.01},
      {250, 48000, lowerEdge(1, 250, t), -6.0, 0.05},
      {250, 48000, lowerEdge(2.887, 250, t), -60.0, 0.5},
      {2400, 48000, 200, -6.0, 0.05},
      {2400, 48000, 2600, -6.0, 0.05},
      {2400, 48000, t, 0.0, 0.1},
      {2400, 48000, 1000, 0.0, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " Hz filter at " + std::to_string(c.rate) + " Hz, " + std::to_string(c.hz) + " Hz");
    const Band band = bandWith(c.width, c.rate);
    EXPECT_NEAR(bandFilterGainDb(band, c.hz), c.db, c.within);
  }
  // Beyond the -60 dB edges the skirts keep falling (the sampled filter
  // falls faster still towards half the rate).
  const Case skirts[] = {
      {500, 48000, t + 1500, -60.0, 0}, {500, 8000, t + 1500, -60.0, 0}, {250, 48000, t + 600, -60.0, 0},
      {250, 48000, t - 400, -60.0, 0},  {2400, 48000, 60, -60.0, 0},     {2400, 48000, 8000, -60.0, 0},
  };
  for (const Case& c : skirts) {
    SCOPED_TRACE(std::to_string(c.width) + " Hz filter at " + std::to_string(c.rate) + " Hz, " + std::to_string(c.hz) + " Hz");
    EXPECT_LT(bandFilterGainDb(bandWith(c.width, c.rate), c.hz), c.db);
  }
}

double db(double x) { return 20 * std::log10(x); }

// A fading signal through the receiver's AGC, "T" after "T" (0.36 s dahs and
// gaps): each dah's key-down level, and the noise's level just after it
// (within the AGC's hang) [dB full scale].
struct FadeLevels {
  std::vector<double> tone, noise;
};
FadeLevels fadeLevels(const Conditions& on, std::uint64_t seed) {
  constexpr int kRate = 8000, kTempo = 70;
  std::vector<VoiceNote> notes;
  for (int k = 0; k < 110; ++k)
    for (const VoiceNote& n : spacedNotesOf("T", 1, 33, kTempo, on)) notes.push_back(n);
  const std::vector<float> plain = renderNotes(notes, kTempo, kRate);
  const std::vector<float> heard = renderNotes(notes, kTempo, kRate, on, seed);
  const Crossings marks = crossingsOf(envelopeOf(plain, kTone33Hz, kRate), 0.25);
  const std::vector<double> envelope = envelopeOf(heard, kTone33Hz, kRate);
  FadeLevels out;
  for (std::size_t k = 0; k < marks.up.size() && k < marks.down.size(); ++k) {
    const double length = marks.down[k] - marks.up[k];
    double level = 0, power = 0;
    int n = 0, m = 0;
    for (auto i = static_cast<std::size_t>(marks.up[k] + 0.1 * length); i < marks.down[k] - 0.1 * length; ++i, ++n)
      level += envelope[i];
    for (auto i = static_cast<std::size_t>(marks.down[k] + 0.03 * kRate); i < marks.down[k] + 0.28 * kRate && i < heard.size(); ++i, ++m)
      power += static_cast<double>(heard[i]) * heard[i];
    out.tone.push_back(db(level / n));
    out.noise.push_back(db(std::sqrt(power / m)));
  }
  return out;
}

TEST(Band, GivenTenDecibelsOfFadingWeShouldHoldTheToneByTheAgcAndLetTheNoiseRiseInTheTroughs) {
  Conditions on;
  on.noise = true;
  on.snrDb = 30;
  on.filterHz = 500;
  on.qsbDepthDb = 10;
  on.qsbPeriodS = 8;
  for (std::uint64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    const FadeLevels f = fadeLevels(on, seed);
    ASSERT_EQ(f.tone.size(), 110u);
    const auto [toneLow, toneHigh] = std::minmax_element(f.tone.begin(), f.tone.end());
    // The tone over the noise swings by the depth: the noise rises in the
    // troughs (three dahs averaged, against the noise's own spread).
    std::vector<double> ratio;
    for (std::size_t k = 1; k + 1 < f.tone.size(); ++k)
      ratio.push_back((f.tone[k - 1] + f.tone[k] + f.tone[k + 1] - f.noise[k - 1] - f.noise[k] - f.noise[k + 1]) / 3);
    const auto [ratioLow, ratioHigh] = std::minmax_element(ratio.begin(), ratio.end());
    EXPECT_LT(*toneHigh - *toneLow, 2.5);
    EXPECT_NEAR(*ratioHigh - *ratioLow, 10.0, 1.5);
  }
}

// Where `envelope` crosses `level` nearest to `near` [frames].
double crossingNear(const std::vector<double>& envelope, double level, double near) {
  double best = -1e9;
  for (const double at : [&] {
         const Crossings c = crossingsOf(envelope, level);
         std::vector<double> all = c.up;
         all.insert(all.end(), c.down.begin(), c.down.end());
         return all;
       }())
    if (std::fabs(at - near) < std::fabs(best - near)) best = at;
  return best;
}

TEST(Band, GivenFadingWeShouldKeepEveryMarksHalfAmplitudeInstantsThroughTheAgc) {
  constexpr int kRate = 8000, kTempo = 140;  // 100 letters/min
  Conditions on;
  on.qsbDepthDb = 10;
  on.qsbPeriodS = 8;
  std::vector<VoiceNote> notes;
  for (int word = 0; word < 12; ++word)
    for (char c : std::string("PARIS "))
      for (const VoiceNote& n : spacedNotesOf(std::string(1, c), 1, 33, kTempo, on)) notes.push_back(n);
  const Crossings plain = crossingsOf(envelopeOf(renderNotes(notes, kTempo, kRate), kTone33Hz, kRate), 0.25);
  const std::vector<double> heard = envelopeOf(renderNotes(notes, kTempo, kRate, on, 4), kTone33Hz, kRate);
  ASSERT_EQ(plain.up.size(), 12u * 14u);
  double worst = 0;
  for (std::size_t k = 0; k < plain.up.size(); ++k) {
    // Half of this mark's own key-down level, wherever the fade has it.
    const double half = heard[static_cast<std::size_t>((plain.up[k] + plain.down[k]) / 2)] / 2;
    worst = std::max({worst, std::fabs(crossingNear(heard, half, plain.up[k]) - plain.up[k]),
                      std::fabs(crossingNear(heard, half, plain.down[k]) - plain.down[k])});
  }
  // After a word space longer than the hang the gain has risen a little, and
  // the attack takes it back during the rise: about 0.6 ms at worst.
  EXPECT_LT(worst / kRate, 0.001);
}

}  // namespace
}  // namespace kl::test
