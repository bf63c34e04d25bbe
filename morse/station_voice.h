// SPDX-License-Identifier: GPL-3.0-or-later
// A station's voice on the band: its pitch, with an optional chirp at each
// key-down and a slow drift, its strength, and a fading of its own (each
// station fades on its own, as over its own path). One sample at a time;
// allocates nothing.
#pragma once

#include "morse/band_fading.h"
#include "morse/band_random.h"
#include "morse/conditions.h"

namespace kl {

struct StationVoiceSetting {
  double hz = 600;             // [Hz] its pitch
  double amplitude = 0;        // its key-down peak
  double chirpHz = 0;          // [Hz] pitch pulled at each key-down, settling over a few ms; 0 none
  double driftHzPerMinute = 0; // [Hz/min] its pitch wanders this far; 0 none
};

// A chirp is the pitch pulled by chirpHz at key-down, settling back
// exponentially with this time constant (a transmitter's oscillator under
// load): within 1 % after five times it.
constexpr double kChirpSettleSeconds = 0.0015;
// A drift runs at up to driftHzPerMinute, one way for 10 to 40 s, then
// another way; it never takes the pitch further than a minute's drift.
constexpr double kShortestDriftLegS = 10, kLongestDriftLegS = 40;

struct StationVoice {
  StationVoiceSetting setting;
  int sampleRate = 0;          // [Hz]
  double phase = 0;            // [cycles, 0..1)
  double driftHz = 0;          // [Hz] where the drift has taken it now
  double driftStep = 0;        // [Hz per frame]
  double driftFramesLeft = 0;  // [frames] of the drift's leg under way
  double chirpFrames = 0;      // the chirp's time constant [frames]
  double secondsPerFrame = 0;  // [s]
  BandFading fading;           // its own, under the band's fading conditions
};
// Where the voice's pitch is now, with the chirp `sinceKeyDownFrames` into
// a mark [Hz].
double voiceHz(const StationVoice& voice, double sinceKeyDownFrames);

// Sets the voice up under `conditions` (their fading depth and period), at
// a random phase, its fading drawn on its own.
void voiceStart(StationVoice& voice, const StationVoiceSetting& setting, const Conditions& conditions, int sampleRate,
                BandRandom& random);
// The next sample with the key at `keyLevel` (0..1, along the marks' edges),
// `sinceKeyDownFrames` after the mark's key-down (for the chirp).
double voiceNext(StationVoice& voice, double keyLevel, double sinceKeyDownFrames, BandRandom& random);

}  // namespace kl
