// SPDX-License-Identifier: GPL-3.0-or-later
// Other stations on the band (QRM): each holds its traffic over after over
// (morse/band_traffic.h), keyed by its own fist in its own voice, its
// partner's overs in the partner's voice; their pitches spread over the
// receiver's passband about the wanted tone, apart from it and from each
// other.
#pragma once

#include <cstdint>

#include "morse/band_random.h"
#include "morse/band_traffic.h"
#include "morse/conditions.h"
#include "morse/station_keying.h"
#include "morse/station_voice.h"

namespace kl {

constexpr int kStationMarks = 16;  // keyed marks a station holds ahead: one character at most

// One end of a station's QSO: the station itself or its partner.
struct StationSide {
  StationVoice voice;
  StationFist fist;
};

struct Station {
  Traffic traffic;                     // what it does, and its call (traffic.call)
  Over over;                           // what it (or its partner) sends now
  int at = 0;                          // the next byte of `over` to key
  StationSide own, partner;
  bool partnerKeying = false;          // the over under way is the partner's
  double nextFrame = 0;                // where the next character starts [frames from the start]
  StationMark marks[kStationMarks];    // the marks of the character being keyed, in order
  int markCount = 0;
};

struct BandStations {
  int count = 0;                       // 0 off
  int sampleRate = 0;                  // [Hz]
  double edgeFrames = 0;               // the marks' edge width [frames]
  std::int64_t frame = 0;              // [frames from the start]
  Station stations[kMostQrmStations];
};

// The stations' pitches may lie from `lowHz` to `highHz`: the receiver's
// passband (its -6 dB edges) within kFarthestStationHz of the tone, or the
// passband alone where the tone leaves less than kLeastStationRoomHz of it,
// never below kLowestStationHz nor above kHighestShare of the rate (where
// that leaves less than kLeastStationRoomHz, that much about the middle of
// what is left); and they keep `apartHz` from the tone and from each other
// (kNearestStationHz, or less where the room is narrow).
constexpr double kFarthestStationHz = 600, kNearestStationHz = 80;
constexpr double kLeastStationRoomHz = 200, kLowestStationHz = 150;
void stationRoom(const Conditions& conditions, int sampleRate, double toneHz, double& lowHz, double& highHz,
                 double& apartHz);

// Sets up the conditions' stations about the wanted tone of key-down peak
// `referenceLevel`, their marks with edges of `edgeFrames`, each fading on
// its own under the conditions' fading.
void stationsStart(BandStations& stations, const Conditions& conditions, int sampleRate, double toneHz,
                   double referenceLevel, double edgeFrames, BandRandom& random);
// Adds each station's next sample to `air`, one after the other.
void stationsNext(BandStations& stations, BandRandom& random, double& air);
// Their power together, each at its key-down level.
double stationsPower(const BandStations& stations);

}  // namespace kl
