// SPDX-License-Identifier: GPL-3.0-or-later
// The band's receiver: its filter's response, and its AGC holding a fading
// signal's level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "morse/band.h"
#include "morse/conditions.h"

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

}  // namespace
}  // namespace kl::test
