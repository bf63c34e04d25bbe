// SPDX-License-Identifier: GPL-3.0-or-later
// The band's receiver: its filter's response, its AGC holding a fading
// signal's level, and static crashes heard at their strength without a
// sample at full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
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

// White noise's share of its power that the receiver's filter lets through.
double filterPowerShare(const Band& band) {
  double sum = 0;
  const int steps = band.sampleRate / 2;
  for (int k = 0; k < steps; ++k) sum += std::pow(10.0, bandFilterGainDb(band, k + 0.5) / 10);
  return sum / steps;
}

// Static crashes through the band, under a tone held down throughout
// (the loudest the wanted signal gets).
struct Crashes {
  int count = 0;
  double deliveredDb = 0;   // the crashes' energy heard over the energy their draws ask for [dB]
  double strongestDb = 0;   // the strongest crash's peak in 500 Hz over the tone, as heard [dB]
  double peak = 0;          // the highest sample [full scale]
};

Crashes crashesThrough(const Conditions& on, int rate, double seconds) {
  Band band;
  bandStart(band, on, rate, kTone33Hz, 0.5, 40, 11);
  const double share = filterPowerShare(band);
  const double cyclesPerFrame = kTone33Hz / rate;
  Crashes out;
  double heard = 0, asked = 0, strongest = 0;
  double drawn = 0, decay = 1;  // the crash under way: its first sigma and its decay per frame
  std::int64_t frames = 0;      // of it so far
  auto endCrash = [&] {
    if (drawn == 0) return;
    asked += drawn * drawn * (1 - std::pow(decay, 2.0 * frames)) / (1 - decay * decay);
    strongest = std::max(strongest, drawn);
    ++out.count;
  };
  const auto total = static_cast<std::int64_t>(seconds * rate);
  for (std::int64_t i = 0; i < total; ++i) {
    const double tone = 0.5 * std::sin(2 * std::numbers::pi * cyclesPerFrame * static_cast<double>(i));
    float sample = static_cast<float>(tone);
    const double next = band.crashes.nextCrashFrame;
    bandMix(band, &sample, 1);
    out.peak = std::max(out.peak, static_cast<double>(std::fabs(sample)));
    if (band.crashes.nextCrashFrame != next && i > rate / 10) {  // a crash began at this frame, after the band's fade-in
      endCrash();
      decay = band.crashes.decay;
      drawn = band.crashes.sigma / decay;
      frames = 0;
    }
    if (drawn == 0) continue;
    ++frames;
    const double air = sample - band.gain * tone;  // what the band added, as heard
    heard += air * air;
  }
  endCrash();
  asked *= band.gain * band.gain * share;
  out.deliveredDb = 10 * std::log10(heard / asked);
  // A crash's strength is its peak power in 500 Hz of white noise over the
  // tone's power, both as heard.
  const double tonePower = 0.5 * 0.5 / 2;
  out.strongestDb = 10 * std::log10(strongest * strongest * 500 / (rate / 2.0) / tonePower) + out.deliveredDb;
  return out;
}

TEST(Band, GivenStaticCrashesWeShouldHearThemAtTheirStrengthAndNeverAtFullScale) {
  // A sample at full scale in 16 bits rounds to 32767.
  const double fullScale = 32766.5 / 32767;
  struct Case {
    int strengthDb, rate, filterHz;
  };
  const Case cases[] = {
      {-10, 8000, 2400}, {0, 48000, 2400}, {6, 48000, 2400}, {6, 8000, 500}, {10, 48000, 2400},
      {14, 44100, 500},  {20, 48000, 2400}, {20, 8000, 2400}, {20, 48000, 250}, {20, 192000, 2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.strengthDb) + " dB at " + std::to_string(c.rate) + " Hz through " +
                 std::to_string(c.filterHz) + " Hz");
    Conditions on;
    on.qrnPerMinute = 60;
    on.qrnStrengthDb = c.strengthDb;
    on.filterHz = c.filterHz;
    const Crashes heard = crashesThrough(on, c.rate, c.rate > 48000 ? 20 : 60);
    ASSERT_GT(heard.count, c.rate > 48000 ? 10 : 40);
    EXPECT_NEAR(heard.deliveredDb, 0, 0.5);
    EXPECT_NEAR(heard.strongestDb, c.strengthDb, 1.0);
    EXPECT_LT(heard.peak, fullScale);
  }
}

TEST(Band, GivenEveryConditionAtItsStrongestWeShouldNeverReachFullScale) {
  const double fullScale = 32766.5 / 32767;
  Conditions on;
  on.noise = true;
  on.snrDb = -10;
  on.qrmStations = 3;
  on.qrnPerMinute = 60;
  on.qrnStrengthDb = 20;
  for (const int depthDb : {0, 30})
    for (const int filterHz : {250, 2400}) {
      SCOPED_TRACE(std::to_string(depthDb) + " dB of fading through " + std::to_string(filterHz) + " Hz");
      on.qsbDepthDb = depthDb;
      on.qsbPeriodS = 2;
      on.filterHz = filterHz;
      EXPECT_LT(crashesThrough(on, 8000, 60).peak, fullScale);
    }
}

}  // namespace
}  // namespace kl::test
