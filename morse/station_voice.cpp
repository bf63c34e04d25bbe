// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the voices are written: a steady tone, faded as the
// wanted one is.
#include "morse/station_voice.h"

#include <cmath>
#include <numbers>

namespace kl {

void voiceStart(StationVoice& voice, const StationVoiceSetting& setting, const Conditions& conditions, int sampleRate,
                BandRandom& random) {
  voice = StationVoice{};
  voice.setting = setting;
  voice.sampleRate = sampleRate;
  voice.phase = randomUniform(random);
  fadingStart(voice.fading, conditions, sampleRate, random);
}

double voiceNext(StationVoice& voice, double keyLevel, double, BandRandom& random) {
  const double fade = fadingNext(voice.fading, random);
  double sample = 0;
  if (keyLevel > 0) sample = voice.setting.amplitude * fade * keyLevel * std::sin(2 * std::numbers::pi * voice.phase);
  voice.phase += voice.setting.hz / voice.sampleRate;
  voice.phase -= std::floor(voice.phase);
  return sample;
}

}  // namespace kl
