// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/band_fading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kl {
namespace {

constexpr double kFadeCycleSpread = 0.4;  // each cycle lasts the period times 1 +- this

void newFadeCycle(BandFading& fading, BandRandom& random) {
  const double seconds = fading.periodS * randomUniform(random, 1 - kFadeCycleSpread, 1 + kFadeCycleSpread);
  fading.step = 1.0 / (seconds * fading.sampleRate);
}

double fadeGainAt(const BandFading& fading) {
  const double depthDb = fading.depthDb * (1 - std::cos(2 * std::numbers::pi * fading.phase)) / 2;
  return std::pow(10.0, -depthDb / 20);
}

}  // namespace

void fadingStart(BandFading& fading, const Conditions& conditions, int sampleRate, BandRandom& random) {
  fading = BandFading{};
  if (conditions.qsbDepthDb <= 0) return;
  fading.depthDb = conditions.qsbDepthDb;
  fading.periodS = conditions.qsbPeriodS;
  fading.sampleRate = sampleRate;
  newFadeCycle(fading, random);
}

void fadingBlock(BandFading& fading, BandRandom& random) {
  // The gain slides to where the fade will be one block on.
  fading.phase += fading.step * kFadeBlockFrames;
  if (fading.phase >= 1) {
    fading.phase -= 1;
    newFadeCycle(fading, random);
  }
  fading.slope = (fadeGainAt(fading) - fading.gain) / kFadeBlockFrames;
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
