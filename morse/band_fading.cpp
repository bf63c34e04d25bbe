// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/band_fading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kl {
namespace {

// Where a standard normal variable is at or below `p` of the time.
double normalQuantile(double p) {
  double low = -10, high = 10;
  for (int k = 0; k < 60; ++k) {
    const double mid = (low + high) / 2;
    (0.5 * std::erfc(-mid / std::numbers::sqrt2) < p ? low : high) = mid;
  }
  return (low + high) / 2;
}

// The envelope's power (its mean 1) exceeded 10 % of the time.
const double kTenPercentPower = std::log(10.0);

// A Rayleigh envelope falls through its median (power ln 2) sqrt(2 pi) f
// rho exp(-rho^2) times a second, f the Doppler spectrum's rms width and
// rho^2 = ln 2: 1.4757 f.
const double kMedianFallsPerRmsHz = std::sqrt(std::numbers::pi * std::log(2.0));

double gainAt(const BandFading& fading) {
  double re = 0, im = 0;
  for (int k = 0; k < kFadeTerms; ++k) re += fading.re[k], im += fading.im[k];
  const double power = (re * re + im * im) / kFadeTerms;
  return std::clamp(std::pow(power / kTenPercentPower, fading.exponent), 1e-6, 1.0);
}

}  // namespace

void fadingStart(BandFading& fading, const Conditions& conditions, int sampleRate, BandRandom& random) {
  fading = BandFading{};
  if (conditions.qsbDepthDb <= 0 || sampleRate <= 0) return;
  fading.depthDb = conditions.qsbDepthDb;
  fading.periodS = conditions.qsbPeriodS > 0 ? conditions.qsbPeriodS : 10;
  fading.sampleRate = sampleRate;
  fading.exponent = fading.depthDb / kRayleighTenPercentSpreadDb / 2;
  // One frequency in each slice of the Gaussian spectrum, then set exactly
  // to its rms width about their mean.
  double hz[kFadeTerms];
  double mean = 0;
  for (int k = 0; k < kFadeTerms; ++k) {
    const double share = std::clamp((k + randomUniform(random)) / kFadeTerms, 1e-4, 1 - 1e-4);
    hz[k] = normalQuantile(share);
    const double phase = 2 * std::numbers::pi * randomUniform(random);
    fading.re[k] = std::cos(phase), fading.im[k] = std::sin(phase);
    mean += hz[k] / kFadeTerms;
  }
  double square = 0;
  for (const double f : hz) square += (f - mean) * (f - mean) / kFadeTerms;
  const double rmsHz = 1 / (kMedianFallsPerRmsHz * fading.periodS);
  const double blockS = static_cast<double>(kFadeBlockFrames) / sampleRate;
  for (int k = 0; k < kFadeTerms; ++k) {
    const double turn = 2 * std::numbers::pi * (hz[k] - mean) / std::sqrt(square) * rmsHz * blockS;
    fading.turnRe[k] = std::cos(turn), fading.turnIm[k] = std::sin(turn);
  }
  fading.gain = gainAt(fading);
}

void fadingBlock(BandFading& fading, BandRandom&) {
  // Each phasor turns by its frequency (a turn's rounding leaves its length
  // within 1e-9 over days), and the gain slides to where the fade will be
  // one block on.
  for (int k = 0; k < kFadeTerms; ++k) {
    const double re = fading.re[k] * fading.turnRe[k] - fading.im[k] * fading.turnIm[k];
    fading.im[k] = fading.re[k] * fading.turnIm[k] + fading.im[k] * fading.turnRe[k];
    fading.re[k] = re;
  }
  fading.slope = (gainAt(fading) - fading.gain) / kFadeBlockFrames;
}

bool agcOn(const Conditions& conditions) { return conditions.qsbDepthDb > 0; }

void agcStart(BandAgc& agc, const Conditions& conditions, int sampleRate, double referenceLevel) {
  agc = BandAgc{};
  if (!agcOn(conditions)) return;
  agc.on = true;
  agc.target = referenceLevel;
  agc.envelope = referenceLevel;
  agc.least = referenceLevel * std::pow(10.0, -(conditions.qsbDepthDb + kAgcRangeOverDepthDb) / 20.0);
  agc.attack = 1 - std::exp(-1.0 / (kAgcAttackSeconds * sampleRate));
  agc.decay = std::pow(10.0, -kAgcDecayDbPerSecond / 20.0 / sampleRate);
  agc.hangFrames = static_cast<int>(std::lround(kAgcHangSeconds * sampleRate));
}

}  // namespace kl
