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
#include <string>

#include "morse/conditions.h"

namespace kl {

struct BandRandom {
  std::uint64_t state = 0;
};

// One second-order section, transposed direct form II.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double z1 = 0, z2 = 0;
};

// The receiver's filter: a Butterworth band-pass made from a low-pass
// prototype of this order, one second-order section per prototype pole.
constexpr int kBandFilterSections = 6;
constexpr int kStationMarks = 16;      // keyed marks a station holds ahead: one character at most
constexpr int kStationTextBytes = 64;  // one transmission

struct KeyedMark {
  double start = 0, end = 0;  // ideal key-down and key-up [band frames]
};

// Another station: a keyer sending a transmission, a pause, the next one.
struct Station {
  char call[12] = {};                   // its call sign
  char text[kStationTextBytes] = {};    // what it sends now
  int textLength = 0, at = 0;           // bytes of `text`, and the next one to key
  double unitFrames = 0;                // its dit [frames]
  double cyclesPerFrame = 0;            // its pitch / sample rate
  double phase = 0;                     // [cycles, 0..1)
  double amplitude = 0;                 // its key-down peak
  double nextFrame = 0;                 // where the next character starts [band frames]
  KeyedMark marks[kStationMarks];       // the marks of the character being keyed, in order
  int markCount = 0;
};

struct Band {
  bool on = false;               // the band is mixed
  Conditions conditions;
  int sampleRate = 0;            // [Hz]
  double toneHz = 0;             // the wanted tone, where the filter is centred [Hz]
  double referenceLevel = 0.5;   // the wanted tone's key-down peak A
  double edgeFrames = 0;         // the stations' edge width [frames]
  BandRandom random;
  std::int64_t frame = 0;        // the band's own running count [frames]
  double level = 0;              // how far the band is faded in, 0..1
  double levelTarget = 0;        // 1 while a play runs, 0 to fade out
  double levelStep = 0;          // per frame
  double gain = 1;               // the mix's headroom gain
  double noiseSigma = 0;         // the noise per sample, before the filter
  Biquad filter[kBandFilterSections];
  // Fading: the attenuation runs D (1 - cos) / 2 over cycles of random length.
  double fadePhase = 0;          // [cycles, 0..1)
  double fadeStep = 0;           // [cycles per frame] for the current cycle
  double fadeGain = 1;           // the wanted tone's gain now
  double fadeSlope = 0;          // its change per frame within the current block
  // The receiver's AGC (with fading): a hang AGC on everything the filter
  // lets through and the wanted tone.
  bool agc = false;
  double agcTarget = 0;          // the output's peak it holds (the unfaded tone's key-down peak)
  double agcEnvelope = 0;        // the peak it follows [full scale, before its gain]
  double agcLeast = 0;           // the envelope's floor: the AGC's most gain is agcTarget / agcLeast
  double agcAttack = 0;          // share of the way to a higher peak, per frame
  double agcDecay = 1;           // the envelope's factor per frame once the hang is over
  int agcHangFrames = 0;         // how long the gain holds after the last peak [frames]
  int agcHangLeft = 0;           // [frames]
  // Static: a crash's noise decays from its peak.
  double crashSigma = 0;         // now, per sample, before the filter
  double crashPeakSigma = 0;     // at a crash's peak
  double crashDecay = 1;         // per frame
  double nextCrashFrame = 0;     // [band frames]
  Station stations[kMostQrmStations];
  const std::string* patterns[128] = {};  // the elements of each ASCII character ("." and "-"), for the keyers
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
// The -6 dB edges of the receiver's filter for a width and a tone [Hz]: a
// narrow one (under 1000 Hz) geometrically centred on the tone, the wide one
// from a little above the hum up.
void bandFilterEdges(double toneHz, int widthHz, int sampleRate, double& lowHz, double& highHz);
// Fades the band out (a play ended).
void bandStop(Band& band);
// True while any of it is still heard.
bool bandSounding(const Band& band);

// Mixes the band into `out`, which holds the wanted signal: fades it, adds the
// rest through the receiver's filter, and keeps the sum within full scale.
void bandMix(Band& band, float* out, int frames);

// The headroom: the mix is scaled so that its power stays at or below
// kBandRmsTarget, counting a static crash at its peak (without the AGC,
// which holds a crash down itself) as well as the steady power, so that a
// crash is heard at the strength set. Above kLimiterKnee of full scale the
// rare peaks of the noise are bent softly towards kLimiterCeiling, so that no
// sample reaches full scale (32767 in 16 bits) whatever the settings.
constexpr double kBandRmsTarget = 0.25;
constexpr double kLimiterKnee = 0.8;
constexpr double kLimiterCeiling = 0.98;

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

// True when the receiver's AGC acts under these conditions: when the band
// fades.
bool agcOn(const Conditions& conditions);

}  // namespace kl
