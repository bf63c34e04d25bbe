// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/station_voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kl {
namespace {

// The drift's next leg: a speed up to its rate, away from the far end once
// it has gone a minute's drift from where it started.
void nextDriftLeg(StationVoice& voice, BandRandom& random) {
  const double rate = voice.setting.driftHzPerMinute / 60 / voice.sampleRate;  // [Hz per frame]
  double way = randomBelow(random, 2) ? 1 : -1;
  if (std::fabs(voice.driftHz) >= voice.setting.driftHzPerMinute * 0.5) way = voice.driftHz > 0 ? -1 : 1;
  voice.driftStep = way * rate * randomUniform(random, 0.3, 1.0);
  voice.driftFramesLeft = randomUniform(random, kShortestDriftLegS, kLongestDriftLegS) * voice.sampleRate;
}

}  // namespace

void voiceStart(StationVoice& voice, const StationVoiceSetting& setting, const Conditions& conditions, int sampleRate,
                BandRandom& random) {
  voice = StationVoice{};
  voice.setting = setting;
  voice.sampleRate = sampleRate;
  voice.phase = randomUniform(random);
  voice.chirpFrames = kChirpSettleSeconds * sampleRate;
  voice.secondsPerFrame = sampleRate > 0 ? 1.0 / sampleRate : 0;
  if (setting.driftHzPerMinute > 0 && sampleRate > 0) nextDriftLeg(voice, random);
  fadingStart(voice.fading, conditions, sampleRate, random);
}

double voiceHz(const StationVoice& voice, double sinceKeyDownFrames) {
  double hz = voice.setting.hz + voice.driftHz;
  // Past twelve time constants the chirp is under 1e-5 of itself.
  if (voice.setting.chirpHz != 0 && sinceKeyDownFrames >= 0 && sinceKeyDownFrames < 12 * voice.chirpFrames)
    hz += voice.setting.chirpHz * std::exp(-sinceKeyDownFrames / voice.chirpFrames);
  return hz;
}

double voiceNext(StationVoice& voice, double keyLevel, double sinceKeyDownFrames, BandRandom& random) {
  const double fade = fadingNext(voice.fading, random);
  if (voice.setting.driftHzPerMinute > 0) {
    if (--voice.driftFramesLeft <= 0) nextDriftLeg(voice, random);
    voice.driftHz = std::clamp(voice.driftHz + voice.driftStep, -voice.setting.driftHzPerMinute,
                               voice.setting.driftHzPerMinute);
  }
  // Key up, the carrier is off: its phase at the next key-down is anyone's.
  if (keyLevel <= 0) return 0;
  const double sample =
      voice.setting.amplitude * fade * std::min(keyLevel, 1.0) * std::sin(2 * std::numbers::pi * voice.phase);
  voice.phase += voiceHz(voice, sinceKeyDownFrames) * voice.secondsPerFrame;
  if (voice.phase >= 1) voice.phase -= 1;  // no pitch reaches the rate
  return sample;
}

}  // namespace kl
