// SPDX-License-Identifier: GPL-3.0-or-later
// Other stations on the band (QRM): keyers each sending transmissions of a
// call sign of its own, a pause, the next one, near the wanted tone.
#pragma once

#include <cstdint>
#include <string>

#include "morse/band_random.h"
#include "morse/conditions.h"

namespace kl {

constexpr int kStationMarks = 16;      // keyed marks a station holds ahead: one character at most
constexpr int kStationTextBytes = 64;  // one transmission

struct KeyedMark {
  double start = 0, end = 0;  // ideal key-down and key-up [frames from the start]
};

struct Station {
  char call[12] = {};                   // its call sign
  char text[kStationTextBytes] = {};    // what it sends now
  int textLength = 0, at = 0;           // bytes of `text`, and the next one to key
  double unitFrames = 0;                // its dit [frames]
  double cyclesPerFrame = 0;            // its pitch / sample rate
  double phase = 0;                     // [cycles, 0..1)
  double amplitude = 0;                 // its key-down peak
  double nextFrame = 0;                 // where the next character starts [frames from the start]
  KeyedMark marks[kStationMarks];       // the marks of the character being keyed, in order
  int markCount = 0;
};

struct BandStations {
  int count = 0;                           // 0 off
  int sampleRate = 0;                      // [Hz]
  double edgeFrames = 0;                   // the marks' edge width [frames]
  std::int64_t frame = 0;                  // [frames from the start]
  Station stations[kMostQrmStations];
  const std::string* patterns[128] = {};   // the elements of each ASCII character ("." and "-"), for the keyers
};

// Sets up `count` stations about the wanted tone of key-down peak
// `referenceLevel`, their marks with edges of `edgeFrames`.
void stationsStart(BandStations& stations, int count, int sampleRate, double toneHz, double referenceLevel,
                   double edgeFrames, BandRandom& random);
// Adds each station's next sample to `air`, one after the other.
void stationsNext(BandStations& stations, BandRandom& random, double& air);
// Their power together, each at its key-down level.
double stationsPower(const BandStations& stations);

}  // namespace kl
