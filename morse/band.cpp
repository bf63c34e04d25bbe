// SPDX-License-Identifier: GPL-3.0-or-later
// The band: its effects started for a play and mixed, sample by sample.
#include "morse/band.h"

#include <algorithm>
#include <cmath>

namespace kl {
namespace {

constexpr double kFadeInSeconds = 0.05;  // the band comes and goes over this [s]

double limited(double x) {
  const double size = std::fabs(x);
  if (size <= kLimiterKnee) return x;
  constexpr double room = kLimiterCeiling - kLimiterKnee;
  const double bent = kLimiterKnee + room * std::tanh((size - kLimiterKnee) / room);
  return std::copysign(bent, x);
}

}  // namespace

void bandStart(Band& band, const Conditions& conditions, int sampleRate, double toneHz, double referenceLevel,
               double edgeFrames, std::uint64_t seed) {
  const double keptLevel = band.on ? band.level : 0;
  // A band still ringing keeps what its filter holds, as a retune does.
  const BandFilter keptFilter = band.on ? band.filter : BandFilter{};
  band = Band{};
  band.filter = keptFilter;
  band.on = bandOn(conditions) && sampleRate > 0;
  if (!band.on) return;
  band.conditions = conditions;
  band.conditions.qrmStations = std::clamp(conditions.qrmStations, 0, kMostQrmStations);
  band.sampleRate = sampleRate;
  band.toneHz = toneHz;
  band.referenceLevel = referenceLevel;
  band.random.state = seed;
  band.level = keptLevel;
  band.levelTarget = 1;
  band.levelStep = 1.0 / (kFadeInSeconds * sampleRate);

  // The effects draw their starts from the generator in this order.
  noiseStart(band.noise, conditions, sampleRate, referenceLevel);
  crashesStart(band.crashes, conditions, sampleRate, referenceLevel, band.random);
  fadingStart(band.fading, conditions, sampleRate, band.random);
  agcStart(band.agc, conditions, sampleRate, referenceLevel);
  filterStart(band.filter, conditions.filterHz, sampleRate, toneHz);
  stationsStart(band.stations, band.conditions, sampleRate, toneHz, referenceLevel, edgeFrames, band.random);

  // Headroom from the power the filter lets through: the steady power, and a
  // crash at its peak on top of it (behind the AGC a crash is held down to
  // the tone's level by the AGC itself).
  double low = 0, high = 0;
  bandFilterEdges(toneHz, conditions.filterHz, sampleRate, low, high);
  const double heardShare = (high - low) / (sampleRate / 2.0);  // of white noise's power
  const double tonePower = referenceLevel * referenceLevel / 2;
  double power = tonePower + band.noise.sigma * band.noise.sigma * heardShare + stationsPower(band.stations);
  if (!band.agc.on) power += band.crashes.peakSigma * band.crashes.peakSigma * heardShare;
  band.gain = std::min(1.0, kBandRmsTarget / std::sqrt(power));
}

void bandTune(Band& band, double toneHz) {
  if (!band.on || toneHz == band.toneHz) return;
  band.toneHz = toneHz;
  filterStart(band.filter, band.conditions.filterHz, band.sampleRate, toneHz);
}

double bandFilterGainDb(const Band& band, double hz) { return filterGainDb(band.filter, hz); }

void bandStop(Band& band) { band.levelTarget = 0; }

bool bandSounding(const Band& band) {
  return band.on && (band.level > 0 || band.levelTarget > 0 || !filterQuiet(band.filter));
}

double bandWantedDelaySeconds(const Band& band) {
  return band.on ? filterGroupDelaySeconds(band.filter, band.toneHz) : 0;
}

double bandWantedRingSeconds(const Band& band) {
  return band.on ? filterRingSeconds(band.filter, kWantedRingDb) : 0;
}

void bandMix(Band& band, float* out, int frames, bool wantedToCome) {
  if (!band.on) return;
  for (int i = 0; i < frames; ++i) {
    const double fade = fadingNext(band.fading, band.random);
    if (band.level != band.levelTarget)
      band.level = band.levelTarget > band.level ? std::min(band.levelTarget, band.level + band.levelStep)
                                                 : std::max(band.levelTarget, band.level - band.levelStep);

    double air = 0;
    if (band.noise.sigma > 0) air += noiseNext(band.noise, band.random);
    if (band.crashes.peakSigma > 0) air += crashesNext(band.crashes, band.random);
    stationsNext(band.stations, band.random, air);
    callersNext(band.callers, band.random, air);
    // One filter for the sum: the wanted signal rings and is delayed by it
    // as the air is, and its key clicks are taken down with the noise.
    const double wanted = out[i] * (1 - band.level * (1 - fade));
    double heard = filterNext(band.filter, wanted + band.level * air);
    if (band.agc.on) heard *= agcNext(band.agc, heard, band.level);
    // The headroom holds from a play's first frame (a band starts as a play
    // opens, before its first mark: a tone that began louder and was turned
    // down over the fade-in would swell), and goes with the band as it fades
    // out after the play.
    const double gain = band.levelTarget > 0 ? band.gain : 1 - band.level * (1 - band.gain);
    out[i] = static_cast<float>(limited(gain * heard));
  }
  // Off once faded out and rung out: what the filter held is heard whole.
  if (band.level == 0 && band.levelTarget == 0 && !wantedToCome && filterQuiet(band.filter)) band.on = false;
}

}  // namespace kl
