// SPDX-License-Identifier: GPL-3.0-or-later
// The band's receiver: its filter's response, its AGC holding a fading
// signal's level, and static crashes heard at their strength without a
// sample at full scale; and each figure the conditions page gives for the
// band's effects, measured on a render.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <numeric>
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
  std::vector<double> middle;  // each dah's middle [frames]
};
constexpr int kFadeRate = 8000, kFadeTempo = 70;
FadeLevels fadeLevels(const Conditions& on, std::uint64_t seed, int dahs = 110) {
  constexpr int kRate = kFadeRate, kTempo = kFadeTempo;
  std::vector<VoiceNote> notes;
  for (int k = 0; k < dahs; ++k)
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
    out.middle.push_back((marks.up[k] + marks.down[k]) / 2);
  }
  return out;
}

// The wanted tone's fading gain at each of `at` [frames] [dB], drawn as the
// band draws it: with noise alone besides the fading, the fading takes the
// seed's first draws.
std::vector<double> wantedFadeDb(const Conditions& on, std::uint64_t seed, int rate, const std::vector<double>& at) {
  BandRandom random{seed};
  BandFading fading;
  fadingStart(fading, on, rate, random);
  std::vector<double> out;
  double frame = 0, gain = 1;
  for (const double a : at) {
    for (; frame <= a; ++frame) gain = fadingNext(fading, random);
    out.push_back(db(gain));
  }
  return out;
}

TEST(Band, GivenTenDecibelsOfFadingWeShouldHoldTheToneByTheAgcWithinItsReachAndLetTheNoiseRiseInTheFades) {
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
    const std::vector<double> fade = wantedFadeDb(on, seed, kFadeRate, f.middle);
    // Within the depth the AGC holds the tone; the tone over the noise
    // follows the fade down to 20 dB, the deep nulls too (there the AGC runs
    // out of reach and the tone itself falls).
    double toneLow = 0, toneHigh = -999, deepest = 0;
    std::vector<double> following;  // three dahs averaged, against the noise's own spread
    for (std::size_t k = 1; k + 1 < fade.size(); ++k) {
      deepest = std::min(deepest, fade[k]);
      if (fade[k] > -10) toneLow = std::min(toneLow, f.tone[k]), toneHigh = std::max(toneHigh, f.tone[k]);
      double sum = 0;
      for (std::size_t j = k - 1; j <= k + 1; ++j) sum += f.tone[j] - f.noise[j] - fade[j];
      if (fade[k] > -20) following.push_back(sum / 3);
    }
    std::sort(following.begin(), following.end());
    EXPECT_LT(deepest, -14.0);
    // Without the AGC the tone would follow the fade (10 dB and more); the
    // follower lags a fast fade by up to its hang times the fade's rate.
    EXPECT_LT(toneHigh - toneLow, 3.0);
    EXPECT_LT(following.back() - following.front(), 4.0);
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
  // The receiver's filter (the wide one) delays every mark by its group
  // delay at the tone; the AGC must move them no further.
  Band band;
  bandStart(band, on, kRate, kTone33Hz, 0.5, 40, 4);
  const double delay = bandWantedDelaySeconds(band) * kRate;
  double worst = 0;
  for (std::size_t k = 0; k < plain.up.size(); ++k) {
    // Half of this mark's own key-down level, wherever the fade has it.
    const double up = plain.up[k] + delay, down = plain.down[k] + delay;
    const double half = heard[static_cast<std::size_t>((up + down) / 2)] / 2;
    worst = std::max({worst, std::fabs(crossingNear(heard, half, up) - up), std::fabs(crossingNear(heard, half, down) - down)});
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
// (the loudest the wanted signal gets), which the receiver's filter takes
// with them: the tone as heard is the tone through a filter of its own.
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
  BandFilter toneFilter;
  filterStart(toneFilter, on.filterHz, rate, kTone33Hz);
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
    const double air = sample - band.gain * filterNext(toneFilter, tone);  // what the band added, as heard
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

// --- what the conditions page claims, measured on renders ------------------------------------

constexpr int kClaimTempo = 70;  // dahs of 0.36 s

// "T" after "T" under `on`, rendered with and without its marks from the
// same seed: the band alone, and the wanted tone as heard (what the marks
// add, the band being the same sample for sample).
struct Heard {
  std::vector<float> band, tone;
};
struct HeardKey {
  Conditions on;
  std::uint64_t seed;
  int rate;
  double seconds;
  bool operator==(const HeardKey&) const = default;
};
Heard renderHeard(const Conditions& on, std::uint64_t seed, int rate, double seconds);
// Each render once: several claims measure the same one.
const Heard& heardOver(const Conditions& on, std::uint64_t seed, int rate, double seconds) {
  static std::vector<std::pair<HeardKey, Heard>> made;
  const HeardKey key{on, seed, rate, seconds};
  for (const auto& [k, heard] : made)
    if (k == key) return heard;
  made.emplace_back(key, renderHeard(on, seed, rate, seconds));
  return made.back().second;
}
Heard renderHeard(const Conditions& on, std::uint64_t seed, int rate, double seconds) {
  const double tee = 6 * 8.4 / kClaimTempo;  // a dah and a character gap [s]
  std::vector<VoiceNote> marks;
  for (int k = 0; k < static_cast<int>(seconds / tee); ++k)
    for (const VoiceNote& n : spacedNotesOf("T", 1, 33, kClaimTempo, on)) marks.push_back(n);
  std::vector<VoiceNote> rests = marks;
  for (VoiceNote& n : rests) n.value = 0;
  Heard out;
  out.band = renderNotes(rests, kClaimTempo, rate, on, seed);
  out.tone = renderNotes(marks, kClaimTempo, rate, on, seed);
  for (std::size_t i = 0; i < out.tone.size(); ++i) out.tone[i] -= out.band[i];
  return out;
}

double peakOf(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  double peak = 0;
  for (std::size_t i = from; i < std::min(to, x.size()); ++i) peak = std::max(peak, static_cast<double>(std::fabs(x[i])));
  return peak;
}

// The power of `x` in `widthHz` about `hz`, from DFTs of 0.1 s pieces.
double powerAround(const std::vector<float>& x, int rate, double hz, double widthHz) {
  const std::size_t n = static_cast<std::size_t>(rate / 10);
  double sum = 0;
  int pieces = 0;
  for (std::size_t at = n; at + n <= x.size(); at += n, ++pieces)
    for (int k = static_cast<int>(std::ceil((hz - widthHz / 2) / 10)); k <= static_cast<int>(std::floor((hz + widthHz / 2) / 10)); ++k) {
      const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * k / static_cast<double>(n));
      std::complex<double> turn = 1, term = 0;
      for (std::size_t i = 0; i < n; ++i, turn *= step) term += static_cast<double>(x[at + i]) * turn;
      sum += 2 * std::norm(term) / (static_cast<double>(n) * static_cast<double>(n));
    }
  return sum / pieces;
}

// The tone's key-down power over the noise's in 500 Hz about it [dB].
std::vector<double> snrDb(const Conditions& on, std::uint64_t seed) {
  constexpr int kRate = 8000;
  const Heard& h = heardOver(on, seed, kRate, 20);
  // Inside the dahs, clear of their edges: where the tone is keyed down.
  const double level = peakOf(h.tone);
  double tonePower = 0;
  std::size_t count = 0;
  const std::vector<double> envelope = envelopeOf(h.tone, kTone33Hz, kRate);
  for (std::size_t i = 0; i < h.tone.size(); ++i)
    if (envelope[i] > 0.99 * level) {
      tonePower += static_cast<double>(h.tone[i]) * h.tone[i];
      ++count;
    }
  return {10 * std::log10(tonePower / static_cast<double>(count) / powerAround(h.band, kRate, kTone33Hz, 500))};
}

// One other station alone on the band, heard without the wanted marks; its
// marks are where a peak follower is over half its key-down level.
struct HeardStation {
  double levelDb = 0;     // its key-down peak over the wanted tone's [dB]
  double pitchHz = 0;
  double lpm = 0;         // [letters/min], from its element-to-element steps of a dit and its gap
};
HeardStation stationOver(const Conditions& on, std::uint64_t seed) {
  constexpr int kRate = 8000;
  const Heard& h = heardOver(on, seed, kRate, 10);
  HeardStation out;
  const double peak = peakOf(h.band);
  out.levelDb = peak > 0 ? db(peak / peakOf(h.tone)) : -999;
  if (peak == 0) return out;  // nothing heard: no pitch, no speed
  // A peak follower a little longer than its lowest pitch's half period.
  constexpr int kHold = 32;
  std::vector<double> follower(h.band.size());
  for (std::size_t i = 0; i < h.band.size(); ++i)
    follower[i] = peakOf(h.band, i >= kHold ? i - kHold : 0, i + kHold);
  Crossings marks = crossingsOf(follower, peak / 2);
  // Clear of the band's fade-in: the marks from the second on.
  marks.up.erase(marks.up.begin());
  marks.down.erase(marks.down.begin());
  double shortest = 1e18, longest = 0, longestAt = 0;
  for (std::size_t k = 0; k + 1 < marks.up.size(); ++k) shortest = std::min(shortest, marks.up[k + 1] - marks.up[k]);
  for (std::size_t k = 0; k < marks.up.size() && k < marks.down.size(); ++k)
    if (marks.down[k] - marks.up[k] > longest) longest = marks.down[k] - marks.up[k], longestAt = marks.up[k];
  // A human fist jitters each step: the median of the steps of a dit and
  // its gap (2 units; the next steps are 4 units, or 3.6 at the shortest dah).
  std::vector<double> ditSteps;
  for (std::size_t k = 0; k + 1 < marks.up.size(); ++k)
    if (marks.up[k + 1] - marks.up[k] < 1.75 * shortest) ditSteps.push_back(marks.up[k + 1] - marks.up[k]);
  std::sort(ditSteps.begin(), ditSteps.end());
  out.lpm = 6.0 * kRate / (ditSteps[ditSteps.size() / 2] / 2);  // a unit lasts 60 / (lpm x 10) s
  out.pitchHz = frequencyOf(h.band, static_cast<std::size_t>(longestAt + kHold + 20),
                            static_cast<std::size_t>(longestAt + longest - kHold - 20), kRate);
  return out;
}

constexpr std::uint64_t kStationSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};

std::vector<double> stationLpm(const Conditions& on, std::uint64_t seed) { return {stationOver(on, seed).lpm}; }
std::vector<double> stationOffsetHz(const Conditions& on, std::uint64_t seed) {
  return {std::fabs(stationOver(on, seed).pitchHz - kTone33Hz)};
}
double designedGainDb(int filterHz, double hz) {
  BandFilter filter;
  filterStart(filter, filterHz, 8000, kTone33Hz);
  return filterGainDb(filter, hz);
}
// As sent, before the filter (the wide one's skirt starts at 200 Hz).
std::vector<double> stationLevelDb(const Conditions& on, std::uint64_t seed) {
  const HeardStation heard = stationOver(on, seed);
  return {heard.pitchHz > 0 ? heard.levelDb - designedGainDb(on.filterHz, heard.pitchHz) : heard.levelDb};
}
// The station's key-down peak through the filter set against through the
// wide filter, less the filter's designed gain at its pitch [dB]: the filter
// takes the other stations as it takes any signal. The same station (every
// draw the same) sits at a pitch in each filter's passband, so each render's
// own pitch counts.
std::vector<double> stationThroughFilterDb(const Conditions& on, std::uint64_t seed) {
  Conditions wide = on;
  wide.filterHz = 2400;
  const double openPitch = stationOver(wide, seed).pitchHz, pitch = stationOver(on, seed).pitchHz;
  if (pitch == 0 || openPitch == 0) return {-999};  // nothing heard
  const double through = peakOf(heardOver(on, seed, 8000, 10).band), open = peakOf(heardOver(wide, seed, 8000, 10).band);
  return {db(through / open) - (designedGainDb(on.filterHz, pitch) - designedGainDb(2400, openPitch))};
}

// Static alone on the band: each crash found where the band's power jumps,
// and of those clear of the next one, the peak and the time constant fitted
// to its decay.
struct HeardCrash {
  double at = 0;        // [s]
  bool fitted = false;  // clear of the next crash for long enough to fit
  double peakDb = 0;    // its peak power in 500 Hz over the tone's power, as heard [dB]
  double decayMs = 0;   // its time constant [ms]
};
std::vector<HeardCrash> crashesOver(const Conditions& on, std::uint64_t seed) {
  constexpr int kRate = 16000, kBlock = 32;  // 2 ms blocks
  constexpr double kSeconds = 180;
  const Heard& h = heardOver(on, seed, kRate, kSeconds);
  const double tonePower = peakOf(h.tone) * peakOf(h.tone) / 2;
  BandFilter filter;
  filterStart(filter, on.filterHz, kRate, kTone33Hz);
  double share = 0;  // of white noise's power, through the filter
  for (int k = 0; k < kRate / 2; ++k) share += std::pow(10.0, filterGainDb(filter, k + 0.5) / 10) / (kRate / 2);
  std::vector<double> power(h.band.size() / kBlock);
  for (std::size_t b = 0; b < power.size(); ++b) {
    for (std::size_t i = b * kBlock; i < (b + 1) * kBlock; ++i) power[b] += static_cast<double>(h.band[i]) * h.band[i];
    power[b] /= kBlock;
  }
  // A crash starts at half to all of the strongest: a jump to within 20 dB
  // of the loudest block.
  const double loudest = *std::max_element(power.begin(), power.end());
  std::vector<std::size_t> starts;
  for (std::size_t b = 1; b < power.size(); ++b)
    if (power[b] > 10 * power[b - 1] && power[b] > loudest / 100 && (starts.empty() || b > starts.back() + 2))
      starts.push_back(b);
  std::vector<HeardCrash> out;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    // The first sample of it, within its block or the one before.
    std::size_t first = (starts[k] - 1) * kBlock;
    while (std::fabs(h.band[first]) < 0.05 * std::sqrt(power[starts[k]])) ++first;
    HeardCrash crash;
    crash.at = static_cast<double>(first) / kRate;
    out.push_back(crash);
    const std::size_t end = starts[k] + 75;  // 150 ms on
    if (end >= power.size() || (k + 1 < starts.size() && starts[k + 1] < end + 50)) continue;
    // ln(power) against time: its slope is -2 / the time constant; then the
    // peak that fits the blocks' power best along that decay.
    double st = 0, sy = 0, stt = 0, sty = 0;
    int n = 0;
    std::vector<std::pair<double, double>> points;  // [s from the first sample, power]
    for (std::size_t b = starts[k] + 1; b < end && power[b] > power[starts[k]] * 1e-3; ++b, ++n) {
      const double t = (static_cast<double>(b * kBlock) + kBlock / 2.0 - static_cast<double>(first)) / kRate;
      points.push_back({t, power[b]});
      st += t, sy += std::log(power[b]), stt += t * t, sty += t * std::log(power[b]);
    }
    const double slope = (n * sty - st * sy) / (n * stt - st * st);
    double fit = 0, norm = 0;
    for (const auto& [t, p] : points) fit += p * std::exp(slope * t), norm += std::exp(2 * slope * t);
    out.back().fitted = true;
    out.back().decayMs = -2 / slope * 1000;
    out.back().peakDb = 10 * std::log10(fit / norm / share * 500 / (kRate / 2.0) / tonePower);
  }
  return out;
}

// Crashes a minute, found and counted.
std::vector<double> crashesPerMinute(const Conditions& on, std::uint64_t seed) {
  return {static_cast<double>(crashesOver(on, seed).size()) / 3};
}
// The spread of the times between crashes over their mean: 1 for a Poisson
// process's exponential times.
std::vector<double> crashIntervalSpread(const Conditions& on, std::uint64_t seed) {
  const std::vector<HeardCrash> crashes = crashesOver(on, seed);
  std::vector<double> gaps;
  for (std::size_t k = 1; k < crashes.size(); ++k) gaps.push_back(crashes[k].at - crashes[k - 1].at);
  const double mean = std::accumulate(gaps.begin(), gaps.end(), 0.0) / static_cast<double>(gaps.size());
  double square = 0;
  for (double g : gaps) square += (g - mean) * (g - mean);
  return {std::sqrt(square / static_cast<double>(gaps.size() - 1)) / mean};
}
// Each crash's peak against the strength set [dB].
std::vector<double> crashPeaksDb(const Conditions& on, std::uint64_t seed) {
  std::vector<double> out;
  for (const HeardCrash& c : crashesOver(on, seed))
    if (c.fitted) out.push_back(c.peakDb - on.qrnStrengthDb);
  return out;
}
std::vector<double> strongestCrashDb(const Conditions& on, std::uint64_t seed) {
  const std::vector<double> peaks = crashPeaksDb(on, seed);
  return {*std::max_element(peaks.begin(), peaks.end())};
}
// The time constants' 5th and 95th percentiles [ms] (a crash cut short by a
// weaker one that is not heard starting fits as a longer decay).
std::vector<double> crashDecayMs(const Conditions& on, std::uint64_t seed) {
  std::vector<double> decays;
  for (const HeardCrash& c : crashesOver(on, seed))
    if (c.fitted) decays.push_back(c.decayMs);
  std::sort(decays.begin(), decays.end());
  const auto at = [&](double share) { return decays[static_cast<std::size_t>(share * static_cast<double>(decays.size() - 1))]; };
  return {at(0.05), at(0.95)};
}

// The tone over the noise after each dah of a long render (behind the AGC the noise rises in the fades) [dB]; each render
// once, as two claims read it.
constexpr int kFadeClaimDahs = 400;  // 4.8 minutes
const std::vector<double>& fadeRatioDb(const Conditions& on, std::uint64_t seed) {
  static std::vector<std::pair<std::pair<Conditions, std::uint64_t>, std::vector<double>>> made;
  for (const auto& [key, ratio] : made)
    if (key.first == on && key.second == seed) return ratio;
  const FadeLevels f = fadeLevels(on, seed, kFadeClaimDahs);
  std::vector<double> ratio;
  for (std::size_t k = 0; k < f.tone.size(); ++k) ratio.push_back(f.tone[k] - f.noise[k]);
  made.push_back({{on, seed}, ratio});
  return made.back().second;
}
double percentile(std::vector<double> x, double share) {
  std::sort(x.begin(), x.end());
  return x[static_cast<std::size_t>(share * static_cast<double>(x.size() - 1))];
}
// The fades' mean period: the time between the tone over the noise's falls
// through its median (each counted once it has risen 1 dB above it) [s].
std::vector<double> fadePeriodS(const Conditions& on, std::uint64_t seed) {
  const std::vector<double>& ratio = fadeRatioDb(on, seed);
  const double median = percentile(ratio, 0.5);
  std::vector<std::size_t> falls;
  bool above = ratio[0] > median;
  for (std::size_t k = 1; k < ratio.size(); ++k) {
    if (above && ratio[k] < median) falls.push_back(k), above = false;
    else if (!above && ratio[k] > median + 1) above = true;
  }
  const double tee = 6 * 8.4 / kFadeTempo;  // between the dahs [s]
  return {static_cast<double>(falls.back() - falls.front()) / static_cast<double>(falls.size() - 1) * tee};
}
// The depth as it is set: the tone over the noise 10 % of the time D or
// more below its peaks (where it is 10 % of the time) [dB].
std::vector<double> fadeDepthDb(const Conditions& on, std::uint64_t seed) {
  const std::vector<double>& ratio = fadeRatioDb(on, seed);
  return {percentile(ratio, 0.9) - percentile(ratio, 0.1)};
}

Conditions noiseAt(int snrDb) {
  Conditions c;
  c.noise = true;
  c.snrDb = snrDb;
  return c;
}
Conditions stationThrough(int filterHz) {
  Conditions c;
  c.qrmStations = 1;
  c.filterHz = filterHz;
  return c;
}
Conditions staticOf(int perMinute, int strengthDb) {
  Conditions c;
  c.qrnPerMinute = perMinute;
  c.qrnStrengthDb = strengthDb;
  return c;
}
Conditions fadingOf(int depthDb, int periodS) {
  Conditions c = noiseAt(30);
  c.filterHz = 500;
  c.qsbDepthDb = depthDb;
  c.qsbPeriodS = periodS;
  return c;
}

TEST(Band, GivenEachConditionWeShouldMeasureOnARenderWhatTheConditionsPageClaims) {
  struct Claim {
    const char* what;
    Conditions on;
    std::vector<double> (*measure)(const Conditions&, std::uint64_t seed);
    std::vector<std::uint64_t> seeds;
    double low, high;  // every value measured lies within
  };
  const std::vector<std::uint64_t> stationSeeds(std::begin(kStationSeeds), std::end(kStationSeeds));
  const Claim claims[] = {
      {"the SNR, -10 dB", noiseAt(-10), snrDb, {1, 2}, -10.5, -9.5},
      {"the SNR, +10 dB", noiseAt(10), snrDb, {1, 2}, 9.5, 10.5},
      {"the SNR, +30 dB", noiseAt(30), snrDb, {1, 2}, 29.5, 30.5},
      {"a station keys at 60 to 140 letters/min", stationThrough(2400), stationLpm, stationSeeds, 60 * 0.98, 140 * 1.02},
      {"a station sits 80 to 600 Hz off the tone", stationThrough(2400), stationOffsetHz, stationSeeds, 78, 602},
      {"a station is -15 to +3 dB against the tone", stationThrough(2400), stationLevelDb, stationSeeds, -15.3, 3.3},
      {"a station is heard through the 250 Hz filter by its response", stationThrough(250), stationThroughFilterDb,
       stationSeeds, -1, 1},
      {"a station is heard through the 500 Hz filter by its response", stationThrough(500), stationThroughFilterDb,
       stationSeeds, -1, 1},
      {"crashes come 20 a minute", staticOf(20, 6), crashesPerMinute, {1, 2}, 20 - 3 * std::sqrt(20 / 3.0),
       20 + 3 * std::sqrt(20 / 3.0)},
      {"crashes come at Poisson times", staticOf(20, 6), crashIntervalSpread, {1, 2}, 0.65, 1.5},
      {"each crash peaks at half to all of its strength", staticOf(20, 6), crashPeaksDb, {1, 2}, -7, 1},
      {"the strongest crash peaks at the strength", staticOf(20, 6), strongestCrashDb, {1, 2}, -1, 1},
      {"the strongest of +20 dB crashes peaks there", staticOf(20, 20), strongestCrashDb, {1}, -1, 1},
      {"a crash decays over 20 to 120 ms", staticOf(20, 6), crashDecayMs, {1, 2}, 18, 130},
      {"the fades come every period (8 s)", fadingOf(10, 8), fadePeriodS, {1, 2, 3}, 8 * 0.75, 8 * 1.25},
      {"the fades come every period (16 s)", fadingOf(10, 16), fadePeriodS, {1, 2, 3}, 16 * 0.75, 16 * 1.25},
      {"the fades are 10 % of the time the depth (10 dB) down", fadingOf(10, 8), fadeDepthDb, {1, 2, 3}, 8, 12},
      {"the fades are 10 % of the time the depth (20 dB) down", fadingOf(20, 8), fadeDepthDb, {1, 2, 3}, 17, 23},
  };
  for (const Claim& c : claims)
    for (const std::uint64_t seed : c.seeds) {
      SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
      const std::vector<double> measured = c.measure(c.on, seed);
      ASSERT_FALSE(measured.empty());
      for (const double m : measured) {
        EXPECT_GE(m, c.low);
        EXPECT_LE(m, c.high);
      }
    }
}

// --- the effects alone --------------------------------------------------------------------------

// An hour of a fading's gain at 8 kHz, every 10 ms [dB], and its steepest
// change from one frame to the next.
struct FadeTrack {
  std::vector<double> db;
  double steepest = 0;
};
FadeTrack fadeTrack(BandFading& fading, BandRandom& random, double seconds = 3600) {
  FadeTrack out;
  double before = fading.gain;
  for (long i = 0; i < static_cast<long>(seconds * 8000); ++i) {
    const double gain = fadingNext(fading, random);
    out.steepest = std::max(out.steepest, std::fabs(gain - before));
    before = gain;
    if (i % 80 == 0) out.db.push_back(db(gain));
  }
  return out;
}
double shareBelow(const std::vector<double>& x, double level) {
  return static_cast<double>(std::count_if(x.begin(), x.end(), [&](double v) { return v < level; })) /
         static_cast<double>(x.size());
}

TEST(Band, GivenFadingAloneWeShouldFadeAsARayleighPathWithDeepNullsAtTheDepthAndPeriodSetWithoutSteps) {
  // A Rayleigh envelope's power is exponential: below x of its mean for
  // 1 - exp(-x) of the time. The gain (r / r10)^s, s = D / 13.395 dB, held
  // at 0 dB, is below -d dB for 1 - exp(-ln 10 * 10^(-d / (10 s))) of the
  // time: 10 % at -D, and a Rayleigh's tail below that.
  const auto rayleighShare = [](double depthDb, double belowDb) {
    const double s = depthDb / kRayleighTenPercentSpreadDb;
    return 1 - std::exp(-std::log(10.0) * std::pow(10.0, -belowDb / (10 * s)));
  };
  struct Case {
    int depthDb, periodS;
    std::uint64_t seed;
  };
  for (const Case& c : {Case{10, 8, 1}, Case{10, 8, 2}, Case{20, 4, 3}, Case{3, 8, 4}, Case{30, 2, 5}, Case{10, 30, 6}}) {
    SCOPED_TRACE(std::to_string(c.depthDb) + " dB every " + std::to_string(c.periodS) + " s, seed " + std::to_string(c.seed));
    Conditions on;
    on.qsbDepthDb = c.depthDb;
    on.qsbPeriodS = c.periodS;
    BandRandom random{c.seed};
    BandFading fading;
    fadingStart(fading, on, 8000, random);
    const FadeTrack track = fadeTrack(fading, random);
    // An hour holds 3600 / period fades: the longer the period, the fewer
    // to count, the wider the bounds.
    const double fewer = std::max(1.0, std::sqrt(c.periodS / 8.0));
    // The depth as set: 10 % of the time at the unfaded level, 10 % of the
    // time the depth or more down; between, and in the nulls, a Rayleigh's
    // spread.
    EXPECT_NEAR(*std::max_element(track.db.begin(), track.db.end()), 0, 1e-9);
    EXPECT_NEAR(1 - shareBelow(track.db, -1e-6), 0.10, 0.02);
    EXPECT_NEAR(shareBelow(track.db, -c.depthDb), 0.10, 0.02);
    for (const double times : {0.2, 0.5, 1.5, 2.0}) {
      SCOPED_TRACE(std::to_string(times) + " times the depth down");
      const double expected = rayleighShare(c.depthDb, times * c.depthDb);
      EXPECT_NEAR(shareBelow(track.db, -times * c.depthDb), expected, 0.25 * fewer * expected + 0.001);
    }
    // Deep nulls: at 2.5 times the depth down (0.1 % of a Rayleigh's time),
    // again and again over the hour.
    int nulls = 0;
    bool inNull = false;
    for (const double g : track.db) {
      if (!inNull && g < -2.5 * c.depthDb) ++nulls, inNull = true;
      else if (inNull && g > -c.depthDb) inNull = false;
    }
    EXPECT_GE(nulls, 3600 / c.periodS / 200);
    // Falls through the median come every period.
    std::vector<double> sorted = track.db;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    int falls = 0;
    bool above = track.db[0] > median;
    for (const double g : track.db) {
      if (above && g < median) ++falls, above = false;
      else if (!above && g > median) above = true;
    }
    EXPECT_NEAR(3600.0 / falls, c.periodS, 0.1 * fewer * c.periodS);
    // A frame's change far below a click: the gain slides between blocks.
    EXPECT_LT(track.steepest, 2e-3);
  }
}

TEST(Band, GivenOneSeedWeShouldFadeAlikeAndGivenTwoPathsWeShouldFadeEachOnItsOwn) {
  Conditions on;
  on.qsbDepthDb = 10;
  on.qsbPeriodS = 8;
  BandRandom random{7}, again{7};
  BandFading first, second, same;
  fadingStart(first, on, 8000, random);
  fadingStart(second, on, 8000, random);  // the next path, as the next station draws it
  fadingStart(same, on, 8000, again);
  const FadeTrack a = fadeTrack(first, random, 1200), b = fadeTrack(second, random, 1200), c = fadeTrack(same, again, 1200);
  EXPECT_EQ(a.db, c.db);
  // Correlation of the two paths' gains [dB] over 20 minutes (150 fades).
  const double meanA = std::accumulate(a.db.begin(), a.db.end(), 0.0) / static_cast<double>(a.db.size());
  const double meanB = std::accumulate(b.db.begin(), b.db.end(), 0.0) / static_cast<double>(b.db.size());
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.db.size(); ++i)
    ab += (a.db[i] - meanA) * (b.db[i] - meanB), aa += (a.db[i] - meanA) * (a.db[i] - meanA),
        bb += (b.db[i] - meanB) * (b.db[i] - meanB);
  EXPECT_LT(std::fabs(ab / std::sqrt(aa * bb)), 0.15);
}

TEST(Band, GivenTheAgcAloneWeShouldHoldForTheHangThenRiseAtItsRateUpToTheDepthAndSixDecibels) {
  constexpr int kRate = 8000;
  constexpr double kLevel = 0.5;
  Conditions on;
  on.qsbDepthDb = 10;
  BandAgc agc;
  agcStart(agc, on, kRate, kLevel);
  // A tone at the level for a second, 10 dB down for three, then silence:
  // the gain each frame [dB].
  std::vector<double> gainDb;
  for (int i = 0; i < 6 * kRate; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double peak = t < 1 ? kLevel : t < 4 ? kLevel * std::pow(10.0, -10 / 20.0) : 0;
    gainDb.push_back(db(agcNext(agc, peak * std::sin(2 * std::numbers::pi * kTone33Hz * t), 1)));
  }
  const auto at = [&](double s) { return gainDb[static_cast<std::size_t>(s * kRate)]; };
  // When the gain, after `from` [s], first passes `held` + `db` [s].
  const auto passes = [&](double from, double held, double db) {
    for (auto i = static_cast<std::size_t>(from * kRate); i < gainDb.size(); ++i)
      if (gainDb[i] > held + db) return static_cast<double>(i) / kRate;
    return 1e9;
  };
  EXPECT_NEAR(at(0.9), 0, 0.01);  // the unfaded tone: no gain
  for (const double drop : {1.0, 4.0}) {
    SCOPED_TRACE(drop);
    const double held = at(drop - 0.05);
    // Held through the hang after the last peak (which came a little before
    // the drop, where a sample last reached the followed peak), then rising
    // at 10 dB/s.
    const double hang = passes(drop, held, 0.05) - drop;
    EXPECT_GT(hang, kAgcHangSeconds - 0.1);
    EXPECT_LT(hang, kAgcHangSeconds + 0.01);
    EXPECT_NEAR(3.0 / (passes(drop, held, 4) - passes(drop, held, 1)), kAgcDecayDbPerSecond, 0.3);
  }
  // The faded tone brought back to the level (its sampled peaks a little
  // under the sine's), and in the silence the most gain.
  EXPECT_NEAR(at(3.9), 10, 0.5);
  EXPECT_NEAR(at(5.9), 10 + kAgcRangeOverDepthDb, 0.01);
}

// --- the other stations: their pitches, voices and fists -------------------------------------

TEST(Band, GivenEveryToneAndFilterWeShouldSpreadTheStationsOverThePassbandApartFromTheToneAndEachOther) {
  // The fault this guards: pitches clamped to one floor under a low tone.
  for (const int rate : {8000, 48000})
    for (const int filterHz : kFilterWidthsHz)
      for (int note = 1; note <= 80; ++note)
        for (const std::uint64_t seed : {1, 2, 3}) {
          SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(filterHz) + " Hz filter, note " +
                       std::to_string(note) + ", seed " + std::to_string(seed));
          Conditions on;
          on.qrmStations = kMostQrmStations;
          on.filterHz = filterHz;
          const double tone = noteHz(note);
          double low = 0, high = 0, apart = 0, edgeLow = 0, edgeHigh = 0;
          stationRoom(on, rate, tone, low, high, apart);
          bandFilterEdges(tone, filterHz, rate, edgeLow, edgeHigh);
          // Where the passband is there at all, the room lies within it.
          if (edgeHigh - edgeLow >= kLeastStationRoomHz && edgeHigh > kLowestStationHz + kLeastStationRoomHz) {
            EXPECT_GE(low, edgeLow - 1e-9);
            EXPECT_LE(high, edgeHigh + 1e-9);
          }
          // Apart by a tenth of the room, up to 80 Hz; under the lowest
          // tones the 250 Hz filter's passband is cut at 150 Hz, and there
          // too the pitches keep a beat apart.
          EXPECT_GE(apart, std::min(kNearestStationHz, (high - low) / 10) - 1e-9);
          EXPECT_GE(apart, 12.0);
          BandStations stations;
          BandRandom random{seed};
          stationsStart(stations, on, rate, tone, 0.5, 40, random);
          ASSERT_EQ(stations.count, kMostQrmStations);
          for (int k = 0; k < stations.count; ++k) {
            const double hz = stations.stations[k].own.voice.setting.hz;
            EXPECT_GE(hz, low);
            EXPECT_LE(hz, high);
            EXPECT_GE(std::fabs(hz - tone), apart - 1e-9);
            for (int j = 0; j < k; ++j) EXPECT_GE(std::fabs(hz - stations.stations[j].own.voice.setting.hz), apart - 1e-9);
            // Its partner a little off it, in the room too.
            const double partnerHz = stations.stations[k].partner.voice.setting.hz;
            EXPECT_GE(partnerHz, low);
            EXPECT_LE(partnerHz, high);
            EXPECT_GE(std::fabs(partnerHz - hz), 15.0 - 1e-9);
          }
        }
}

TEST(Band, GivenTheStationsUnderFadingWeShouldFadeEachOnItsOwn) {
  Conditions on;
  on.qrmStations = 2;
  on.qsbDepthDb = 10;
  on.qsbPeriodS = 8;
  Band band;
  bandStart(band, on, 8000, kTone33Hz, 0.5, 40, 3);
  BandRandom random{0};
  // The wanted tone's fading and each station's (its own and its partner's).
  std::vector<std::vector<double>> tracks;
  for (BandFading* f : {&band.fading, &band.stations.stations[0].own.voice.fading,
                        &band.stations.stations[0].partner.voice.fading, &band.stations.stations[1].own.voice.fading})
    tracks.push_back(fadeTrack(*f, random, 1200).db);
  for (std::size_t a = 0; a < tracks.size(); ++a)
    for (std::size_t b = 0; b < a; ++b) {
      SCOPED_TRACE(std::to_string(a) + " against " + std::to_string(b));
      const std::vector<double>&x = tracks[a], &y = tracks[b];
      const double mx = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
      const double my = std::accumulate(y.begin(), y.end(), 0.0) / static_cast<double>(y.size());
      double xy = 0, xx = 0, yy = 0;
      for (std::size_t i = 0; i < x.size(); ++i)
        xy += (x[i] - mx) * (y[i] - my), xx += (x[i] - mx) * (x[i] - mx), yy += (y[i] - my) * (y[i] - my);
      EXPECT_LT(std::fabs(xy / std::sqrt(xx * yy)), 0.15);
    }
}

// A voice keyed down for `seconds` at 48 kHz (the key held, no edge), its
// frequency now: the phase step of the signal mixed down by its pitch and
// smoothed over one period of it (which takes out the double frequency) [Hz].
std::vector<double> instantaneousHz(StationVoice& voice, double seconds, BandRandom& random) {
  const int rate = voice.sampleRate;
  const int period = static_cast<int>(std::lround(rate / voice.setting.hz));
  std::vector<float> x;
  for (int i = 0; i < static_cast<int>(seconds * rate); ++i) x.push_back(static_cast<float>(voiceNext(voice, 1, i, random)));
  const std::vector<std::complex<double>> mixed = mixedDown(x, 2 * std::numbers::pi * voice.setting.hz / rate);
  std::vector<std::complex<double>> smooth(mixed.size());
  std::complex<double> sum = 0;
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    sum += mixed[i];
    if (i >= static_cast<std::size_t>(period)) sum -= mixed[i - static_cast<std::size_t>(period)];
    smooth[i] = sum;
  }
  std::vector<double> hz(mixed.size(), voice.setting.hz);
  for (std::size_t i = static_cast<std::size_t>(period) + 1; i < mixed.size(); ++i)
    hz[i - static_cast<std::size_t>(period) / 2] = voice.setting.hz + std::arg(smooth[i] * std::conj(smooth[i - 1])) * rate / (2 * std::numbers::pi);
  return hz;
}

TEST(Band, GivenAChirpOrADriftWeShouldHearThePitchPulledAtKeyDownAndWanderingSlowly) {
  constexpr int kRate = 48000;
  const Conditions still;  // no fading
  BandRandom random{9};
  struct Case {
    double chirpHz, driftHzPerMinute;
  };
  for (const Case& c : {Case{0, 0}, Case{30, 0}, Case{-12, 0}, Case{0, 6}}) {
    SCOPED_TRACE(std::to_string(c.chirpHz) + " Hz chirp, " + std::to_string(c.driftHzPerMinute) + " Hz/min drift");
    StationVoiceSetting setting;
    setting.hz = 600;
    setting.amplitude = 0.5;
    setting.chirpHz = c.chirpHz;
    setting.driftHzPerMinute = c.driftHzPerMinute;
    StationVoice voice;
    voiceStart(voice, setting, still, kRate, random);
    const std::vector<double> hz = instantaneousHz(voice, c.driftHzPerMinute > 0 ? 120 : 0.05, random);
    const auto at = [&](double s) { return hz[static_cast<std::size_t>(s * kRate)] - 600; };
    // Over 0.1 s, where a pitch off the smoothing's period leaves a ripple.
    const auto around = [&](double s) {
      double sum = 0;
      for (int i = -kRate / 20; i < kRate / 20; ++i) sum += hz[static_cast<std::size_t>(s * kRate + i)] - 600;
      return sum / (kRate / 10);
    };
    // The chirp: pulled its way at key-down (seen through a period's
    // smoothing), settled within 10 ms.
    if (c.chirpHz != 0) {
      EXPECT_GT(at(0.002) / c.chirpHz, 0.15);
      EXPECT_LT(at(0.002) / c.chirpHz, 1.0);
    } else {
      EXPECT_NEAR(at(0.002), 0, 0.01);
    }
    EXPECT_NEAR(at(0.012), 0, 0.05);
    // The drift: over two minutes the pitch moves, slowly and no further
    // than a minute's drift.
    if (c.driftHzPerMinute > 0) {
      double lowest = 0, highest = 0, steepest = 0;
      for (double s = 1; s < 119; s += 1) {
        lowest = std::min(lowest, around(s)), highest = std::max(highest, around(s));
        steepest = std::max(steepest, std::fabs(around(s + 1) - around(s)));
      }
      EXPECT_GT(highest - lowest, 1.0);
      EXPECT_LE(std::max(highest, -lowest), c.driftHzPerMinute + 0.05);
      EXPECT_LE(steepest, c.driftHzPerMinute / 60 + 0.02);
    }
  }
}

TEST(Band, GivenAKeyerWeShouldKeyExactlyAndGivenAHumanFistWeShouldJitterItsMarksAndGapsByItsSpread) {
  struct Case {
    double jitterUnits, dahUnits, gapStretch;
  };
  for (const Case& c : {Case{0, 3, 1}, Case{0.1, 3.4, 1.3}, Case{0.05, 2.8, 1}}) {
    SCOPED_TRACE(std::to_string(c.jitterUnits) + " units of jitter");
    StationFist fist;
    fist.unitFrames = 100;
    fist.jitterUnits = c.jitterUnits;
    fist.dahUnits = c.dahUnits;
    fist.gapStretch = c.gapStretch;
    BandRandom random{4};
    // "EEEE..." and "TTTT..." in words of five: dits, dahs, element gaps
    // (inside no character here, so "IIII" for those), character and word gaps.
    std::vector<StationMark> marks;
    std::string text;
    for (int word = 0; word < 200; ++word) text += word % 2 ? "EEIII " : "TTTTT ";
    keyStationText(text, fist, 0, random, marks);
    std::vector<double> dits, dahs, elementGaps, characterGaps, wordGaps;
    for (std::size_t k = 0; k < marks.size(); ++k) {
      const double length = (marks[k].end - marks[k].start) / fist.unitFrames;
      (length > 2 ? dahs : dits).push_back(length);
      if (k + 1 < marks.size()) {
        const double gap = (marks[k + 1].start - marks[k].end) / fist.unitFrames;
        (gap < 2 ? elementGaps : gap < 5 * c.gapStretch ? characterGaps : wordGaps).push_back(gap);
      }
    }
    const auto mean = [](const std::vector<double>& x) { return std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size()); };
    const auto spread = [&](const std::vector<double>& x) {
      double sum = 0;
      for (double v : x) sum += (v - mean(x)) * (v - mean(x));
      return std::sqrt(sum / static_cast<double>(x.size() - 1));
    };
    EXPECT_NEAR(mean(dits), 1, 0.02);
    EXPECT_NEAR(mean(dahs), c.dahUnits, 0.02);
    EXPECT_NEAR(mean(elementGaps), 1, 0.02);
    EXPECT_NEAR(mean(characterGaps), 3 * c.gapStretch, 0.03);
    EXPECT_NEAR(mean(wordGaps), 7 * c.gapStretch, 0.05);
    for (const std::vector<double>* x : {&dits, &dahs, &elementGaps, &characterGaps, &wordGaps}) {
      if (c.jitterUnits == 0) EXPECT_EQ(spread(*x), 0);
      else EXPECT_NEAR(spread(*x), c.jitterUnits * (x == &wordGaps ? std::sqrt(2.0) : 1), 0.2 * c.jitterUnits);
    }
  }
}

TEST(Band, GivenAnOverByThePartnerWeShouldKeyItInThePartnersVoiceAndFistAndTheStationsOwnInItsOwn) {
  constexpr int kRate = 8000;
  Conditions on;
  on.qrmStations = 1;
  BandStations stations;
  BandRandom random{12};
  stationsStart(stations, on, kRate, kTone33Hz, 0.5, 40, random);
  Station& station = stations.stations[0];
  struct Heard {
    double hz, peak, unitFrames;
  };
  // "TTTTT" 0.1 s on, by the partner or by the station.
  const auto hear = [&](bool byPartner) {
    std::snprintf(station.over.text, sizeof station.over.text, "TTTTT");
    station.over.length = 5;
    station.at = 0;
    station.partnerKeying = byPartner;
    station.markCount = 0;
    station.nextFrame = static_cast<double>(stations.frame + kRate / 10);
    std::vector<float> x;
    double peak = 0;
    for (int i = 0; i < 3 * kRate; ++i) {
      double air = 0;
      stationsNext(stations, random, air);
      x.push_back(static_cast<float>(air));
      peak = std::max(peak, std::fabs(air));
    }
    // The marks where a peak follower (a little longer than the pitch's
    // half period) is over half the peak.
    std::vector<double> follower(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
      for (std::size_t j = i >= 32 ? i - 32 : 0; j < std::min(x.size(), i + 32); ++j)
        follower[i] = std::max(follower[i], static_cast<double>(std::fabs(x[j])));
    const Crossings marks = crossingsOf(follower, peak / 2);
    if (marks.up.empty() || marks.down.empty()) return Heard{};
    const StationSide& side = byPartner ? station.partner : station.own;
    const auto from = static_cast<std::size_t>(marks.up[0] + 80), to = static_cast<std::size_t>(marks.down[0] - 80);
    return Heard{frequencyOf(x, from, to, kRate), peak, (marks.down[0] - marks.up[0]) / side.fist.dahUnits};
  };
  const Heard own = hear(false), partner = hear(true);
  EXPECT_NEAR(own.hz, station.own.voice.setting.hz, 1.0);
  EXPECT_NEAR(partner.hz, station.partner.voice.setting.hz, 1.0);
  EXPECT_GE(std::fabs(partner.hz - own.hz), 14.0);
  EXPECT_NEAR(db(partner.peak / own.peak), db(station.partner.voice.setting.amplitude / station.own.voice.setting.amplitude), 0.1);
  EXPECT_LE(db(partner.peak / own.peak), -3.0);
  EXPECT_NEAR(own.unitFrames, station.own.fist.unitFrames, 0.2 * station.own.fist.unitFrames);
  EXPECT_NEAR(partner.unitFrames, station.partner.fist.unitFrames, 0.2 * station.partner.fist.unitFrames);
}

}  // namespace
}  // namespace kl::test
