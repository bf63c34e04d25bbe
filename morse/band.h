// SPDX-License-Identifier: GPL-3.0-or-later
// The band around the wanted signal: noise at a signal-to-noise ratio, the
// receiver's filter, fading, other stations and static crashes, mixed into
// the synthesizer's output. Plain fixed-size state: a fill allocates nothing,
// and the same seed gives the same samples.
//
// Levels are referred to the wanted tone's key-down level A (its peak): its
// power is A^2 / 2. The signal-to-noise ratio is that power over the power of
// the noise in 500 Hz centred on the tone, before the receiver's filter; a
// crash's strength is its peak power in the same 500 Hz over the same power.
#pragma once

#include <cstdint>

#include "morse/band_callers.h"
#include "morse/band_fading.h"
#include "morse/band_filter.h"
#include "morse/band_noise.h"
#include "morse/band_random.h"
#include "morse/band_stations.h"
#include "morse/conditions.h"

namespace kl {

// Each effect keeps its own state and is started and stepped on its own;
// they all draw from the band's one generator, in the order of the mix.
struct Band {
  bool on = false;               // the band is mixed
  Conditions conditions;
  int sampleRate = 0;            // [Hz]
  double toneHz = 0;             // the wanted tone, where the filter is centred [Hz]
  double referenceLevel = 0.5;   // the wanted tone's key-down peak A
  BandRandom random;
  double level = 0;              // how far the band is faded in, 0..1
  double levelTarget = 0;        // 1 while a play runs, 0 to fade out
  double levelStep = 0;          // per frame
  double gain = 1;               // the mix's headroom gain
  BandNoise noise;
  BandFilter filter;
  BandFading fading;
  BandAgc agc;                   // with the fading
  BandStations stations;
  BandStatic crashes;
  BandCallers callers;           // the pileup's, while the air is open
};

// Sets the band up for a play: its conditions, the output's rate, the
// wanted tone's frequency and key-down level, and the edge width of the
// keyed tones [frames]; it fades in from the next frame. Off when none of
// the conditions is heard on the band.
void bandStart(Band& band, const Conditions& conditions, int sampleRate, double toneHz, double referenceLevel,
               double edgeFrames, std::uint64_t seed);
// The wanted tone moved: the filter follows it.
void bandTune(Band& band, double toneHz);
// The receiver filter's gain at `hz` [dB], from its sections as set up now.
double bandFilterGainDb(const Band& band, double hz);
// Fades the band out (a play ended).
void bandStop(Band& band);
// True while any of it is still heard.
bool bandSounding(const Band& band);

// Mixes the band into `out`, which holds the wanted signal: fades it, adds the
// rest, passes the sum through the receiver's filter, as a receiver hears
// the wanted signal with the air, and keeps it within full scale.
// `wantedToCome`: marks of the band's play are still to sound, so that a
// band fading out stays on (its filter taking them) until they have rung out.
void bandMix(Band& band, float* out, int frames, bool wantedToCome = false);
// How much later the wanted tone is heard than the synthesizer makes it:
// the receiver filter's group delay at the tone while the band is mixed,
// 0 when it is not [s].
double bandWantedDelaySeconds(const Band& band);
// And how long after that a mark's ring goes on, until it has fallen by
// kWantedRingDb [s]: a drop of what the output holds waits for it.
double bandWantedRingSeconds(const Band& band);
constexpr double kWantedRingDb = 40;

// The headroom: the mix is scaled so that its power stays at or below
// kBandRmsTarget, counting a static crash at its peak (without the AGC,
// which holds a crash down itself) as well as the steady power, so that a
// crash is heard at the strength set. Above kLimiterKnee of full scale the
// rare peaks of the noise are bent softly towards kLimiterCeiling, so that no
// sample reaches full scale (32767 in 16 bits) whatever the settings.
constexpr double kBandRmsTarget = 0.25;
constexpr double kLimiterKnee = 0.8;
constexpr double kLimiterCeiling = 0.98;

}  // namespace kl
