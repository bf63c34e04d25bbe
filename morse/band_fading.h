// SPDX-License-Identifier: GPL-3.0-or-later
// Fading (QSB) of the wanted tone and of each other station, and the receiver's AGC that holds a fading
// signal's level, so that what fades is the tone over the noise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "morse/band_random.h"
#include "morse/conditions.h"

namespace kl {

// The fading of one path: the gain of a Rayleigh channel, the envelope of a
// complex Gaussian process whose Doppler spectrum is Gaussian (a sum of
// kFadeTerms unit phasors, their frequencies drawn from that spectrum one in
// each of its kFadeTerms equal slices, their phases at random). Its envelope
// r is Rayleigh (its power exponential), with deep nulls at random; the gain
// is (r / r10)^s, r10 the envelope exceeded 10 % of the time, held at 1 above
// it, and s set so that the gain falls `depthDb` or more below 1 for 10 % of
// the time (a Rayleigh envelope spans kRayleighTenPercentSpreadDb between
// those two levels). The spectrum's width is set so that the gain falls
// through its median every `periodS` on average (Rice's level-crossing rate).
// The gain is worked out every kFadeBlockFrames and slides linearly between;
// once started, the fading draws nothing more.
constexpr int kFadeTerms = 20;
constexpr double kRayleighTenPercentSpreadDb = 13.395;  // 10 log10(ln 10 / -ln 0.9)
struct BandFading {
  double depthDb = 0;               // D; 0 off
  double periodS = 0;               // [s] between the gain's falls through its median, on average
  int sampleRate = 0;               // [Hz]
  double exponent = 0;              // s / 2, on the envelope's power
  int blockLeft = 0;                // frames until the next block
  double re[kFadeTerms] = {}, im[kFadeTerms] = {};          // each phasor now
  double turnRe[kFadeTerms] = {}, turnIm[kFadeTerms] = {};  // its turn per block (its frequency)
  double gain = 1;                  // the gain now
  double slope = 0;                 // its change per frame within the current block
};
void fadingStart(BandFading& fading, const Conditions& conditions, int sampleRate, BandRandom& random);
constexpr int kFadeBlockFrames = 64;  // the gain is worked out this often, and slides between [frames]
// The gain's slope over the next block.
void fadingBlock(BandFading& fading, BandRandom& random);
// The gain for the next frame, 0..1.
inline double fadingNext(BandFading& fading, BandRandom& random) {
  if (fading.depthDb <= 0) return 1;
  if (fading.blockLeft-- == 0) {
    fading.blockLeft = kFadeBlockFrames - 1;
    fadingBlock(fading, random);
  }
  fading.gain += fading.slope;
  return fading.gain;
}

// The receiver's AGC, on while the band fades: a peak follower on the
// receiver's output (the wanted tone, noise, other stations and static, after
// the filter) that rises to a higher peak with this time constant, holds
// for the hang time after the last peak, and then falls at the decay rate;
// the gain brings the followed peak to the unfaded tone's key-down peak, and
// is at most the fading depth plus kAgcRangeOverDepthDb.
constexpr double kAgcAttackSeconds = 0.002;
constexpr double kAgcHangSeconds = 0.3;
constexpr double kAgcDecayDbPerSecond = 10;
constexpr double kAgcRangeOverDepthDb = 6;

struct BandAgc {
  bool on = false;
  double target = 0;        // the output's peak it holds (the unfaded tone's key-down peak)
  double envelope = 0;      // the peak it follows [full scale, before its gain]
  double least = 0;         // the envelope's floor: the most gain is target / least
  double attack = 0;        // share of the way to a higher peak, per frame
  double decay = 1;         // the envelope's factor per frame once the hang is over
  int hangFrames = 0;       // how long the gain holds after the last peak [frames]
  int hangLeft = 0;         // [frames]
};
void agcStart(BandAgc& agc, const Conditions& conditions, int sampleRate, double referenceLevel);
// The gain for the receiver's output `x` now, coming in with the band's
// `level` (0..1).
inline double agcNext(BandAgc& agc, double x, double level) {
  const double size = std::fabs(x);
  if (size > agc.envelope) {
    agc.envelope += agc.attack * (size - agc.envelope);
    agc.hangLeft = agc.hangFrames;
  } else if (agc.hangLeft > 0) {
    --agc.hangLeft;
  } else {
    agc.envelope = std::max(agc.least, agc.envelope * agc.decay);
  }
  return 1 - level * (1 - agc.target / agc.envelope);
}

// True when the receiver's AGC acts under these conditions: when the band
// fades.
bool agcOn(const Conditions& conditions);

}  // namespace kl
