// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/band_noise.h"

#include <cmath>

namespace kl {
namespace {

constexpr double kReferenceBandHz = 500;  // the bandwidth the levels are stated in [Hz]
constexpr double kShortestCrashDecayS = 0.02, kLongestCrashDecayS = 0.12;  // a crash's time constant [s]

// The noise per sample of `db` over the tone's power in 500 Hz: white noise
// of variance s^2 holds s^2 * 500 / (rate / 2) in 500 Hz.
double sigmaOver(double referenceLevel, double db, int sampleRate) {
  const double tonePower = referenceLevel * referenceLevel / 2;
  const double perReferenceBand = std::sqrt(sampleRate / 2.0 / kReferenceBandHz);
  return std::sqrt(tonePower) * std::pow(10.0, db / 20.0) * perReferenceBand;
}

void scheduleCrash(BandStatic& crashes, BandRandom& random) {
  crashes.nextCrashFrame += -std::log(1 - randomUniform(random)) * crashes.meanFrames;
}

}  // namespace

void noiseStart(BandNoise& noise, const Conditions& conditions, int sampleRate, double referenceLevel) {
  noise = BandNoise{};
  if (conditions.noise) noise.sigma = sigmaOver(referenceLevel, -conditions.snrDb, sampleRate);
}

void crashesStart(BandStatic& crashes, const Conditions& conditions, int sampleRate, double referenceLevel,
                  BandRandom& random) {
  crashes = BandStatic{};
  if (conditions.qrnPerMinute <= 0) return;
  crashes.peakSigma = sigmaOver(referenceLevel, conditions.qrnStrengthDb, sampleRate);
  crashes.meanFrames = 60.0 / conditions.qrnPerMinute * sampleRate;
  crashes.sampleRate = sampleRate;
  scheduleCrash(crashes, random);
}

void crashStart(BandStatic& crashes, BandRandom& random) {
  crashes.sigma = crashes.peakSigma * randomUniform(random, 0.5, 1.0);
  crashes.decay = std::exp(-1.0 / (randomUniform(random, kShortestCrashDecayS, kLongestCrashDecayS) * crashes.sampleRate));
  scheduleCrash(crashes, random);
}

}  // namespace kl
