// SPDX-License-Identifier: GPL-3.0-or-later
// The band's noise and its static crashes: both white noise, flat from 0 Hz
// to half the rate before the receiver's filter, at levels referred to the
// wanted tone's key-down peak A (its power A^2 / 2) in 500 Hz around it.
#pragma once

#include <cstdint>

#include "morse/band_random.h"
#include "morse/conditions.h"

namespace kl {

// Steady noise at the signal-to-noise ratio.
struct BandNoise {
  double sigma = 0;  // per sample, before the filter; 0 off
};
void noiseStart(BandNoise& noise, const Conditions& conditions, int sampleRate, double referenceLevel);
inline double noiseNext(const BandNoise& noise, BandRandom& random) { return noise.sigma * randomGaussian(random); }

// Static: crashes at random (Poisson) moments, each a burst of noise that
// starts at half to all of the peak and decays exponentially.
struct BandStatic {
  double peakSigma = 0;      // at the strongest crash's peak, per sample, before the filter; 0 off
  double meanFrames = 0;     // between crashes, on average [frames]
  int sampleRate = 0;        // [Hz]
  double sigma = 0;          // the crash under way now
  double decay = 1;          // its factor per frame
  double nextCrashFrame = 0; // [frames from the start]
  std::int64_t frame = 0;    // [frames from the start]
};
void crashesStart(BandStatic& crashes, const Conditions& conditions, int sampleRate, double referenceLevel,
                  BandRandom& random);
// Draws the next crash (its strength and decay, and when the one after comes).
void crashStart(BandStatic& crashes, BandRandom& random);
inline double crashesNext(BandStatic& crashes, BandRandom& random) {
  if (static_cast<double>(crashes.frame++) >= crashes.nextCrashFrame) crashStart(crashes, random);
  if (crashes.sigma <= 1e-9) return 0;
  const double sample = crashes.sigma * randomGaussian(random);
  crashes.sigma *= crashes.decay;
  return sample;
}

}  // namespace kl
