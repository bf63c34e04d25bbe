// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/band_stations.h"

#include <algorithm>
#include <cmath>

#include "morse/band_filter.h"
#include "runtime/key_edge.h"

namespace kl {
namespace {

constexpr double kSlowestLpm = 60, kFastestLpm = 140;  // [letters/min]
constexpr double kWeakestDb = -15, kStrongestDb = 3;   // against the wanted tone [dB]
// A partner is heard this much weaker than the station [dB], this far off
// its pitch [Hz], at its speed times this.
constexpr double kPartnerWeakerLeastDb = 3, kPartnerWeakerMostDb = 10;
constexpr double kPartnerNearestHz = 15, kPartnerFarthestHz = 45;
constexpr double kPartnerSlowerShare = 0.8, kPartnerFasterShare = 1.25;
// Of the stations, this share keys by hand, chirps, drifts.
constexpr double kHumanShare = 0.5, kChirpShare = 0.25, kDriftShare = 0.25;
// A human fist: the spread of its marks and gaps, its dah, its gaps stretched.
constexpr double kLeastJitterUnits = 0.04, kMostJitterUnits = 0.15;
constexpr double kShortestDahUnits = 2.8, kLongestDahUnits = 3.6;
constexpr double kMostGapStretch = 1.6;
constexpr double kLeastChirpHz = 5, kMostChirpHz = 40;
constexpr double kLeastDriftHzPerMinute = 2, kMostDriftHzPerMinute = 10;
// The first over starts within this of the band [s].
constexpr double kLatestFirstOverS = 3;

double unitFramesAt(double lpm, int sampleRate) { return 60.0 / (lpm * 10) * sampleRate; }  // "PARIS " is 50 units

// A fist drawn from `r`, always the same number of draws: a keyer or, a
// `kHumanShare` of the time, a human's.
StationFist drawFist(double lpm, int sampleRate, BandRandom& r) {
  StationFist fist;
  fist.unitFrames = unitFramesAt(lpm, sampleRate);
  const bool human = randomUniform(r) < kHumanShare;
  const double jitter = randomUniform(r, kLeastJitterUnits, kMostJitterUnits);
  const double dah = randomUniform(r, kShortestDahUnits, kLongestDahUnits);
  const double stretch = randomUniform(r, 1, kMostGapStretch);
  if (human) fist.jitterUnits = jitter, fist.dahUnits = dah, fist.gapStretch = stretch;
  return fist;
}

// A pitch in [low, high] at `share` (0..1) of the room that `taken` (each
// with `apart` about it) leaves.
double pitchIn(double low, double high, const double* taken, int takenCount, double apart, double share) {
  double starts[kMostQrmStations + 1], ends[kMostQrmStations + 1];
  for (int k = 0; k < takenCount; ++k) starts[k] = taken[k] - apart, ends[k] = taken[k] + apart;
  // In order of their starts (a handful: an insertion sort).
  for (int k = 1; k < takenCount; ++k)
    for (int j = k; j > 0 && starts[j] < starts[j - 1]; --j) std::swap(starts[j], starts[j - 1]), std::swap(ends[j], ends[j - 1]);
  // The free pieces, walked twice: once to measure them, once to find the share.
  double want = -1;
  for (int pass = 0; pass < 2; ++pass) {
    double free = 0, at = low;
    for (int k = 0; k <= takenCount; ++k) {
      const double to = k < takenCount ? std::min(starts[k], high) : high;
      if (to > at) {
        if (pass == 1 && free + (to - at) >= want) return at + (want - free);
        free += to - at;
      }
      if (k < takenCount) at = std::max(at, ends[k]);
    }
    if (free <= 0) return low + share * (high - low);  // no room left: a pitch anywhere in it
    want = share * free;
  }
  return high;
}

void startOver(BandStations& band, Station& station, BandRandom& random) {
  trafficNext(station.traffic, random, station.over);
  station.at = 0;
  station.partnerKeying = station.over.byPartner;
  station.nextFrame += station.over.pauseS * band.sampleRate;
}

// Keys the station's next character from its `nextFrame` on, by the fist of
// whoever sends the over; after an over, the next one after its pause.
void keyNextCharacter(BandStations& band, Station& station, BandRandom& random) {
  station.markCount = 0;
  if (station.at >= station.over.length) {
    startOver(band, station, random);
    return;
  }
  const StationFist& fist = station.partnerKeying ? station.partner.fist : station.own.fist;
  const auto c = static_cast<unsigned char>(station.over.text[station.at++]);
  station.markCount =
      keyStationCharacter(c, fist, station.nextFrame, random, station.marks, kStationMarks, station.nextFrame);
}

// `heard` holds the pitches placed so far (the tone's, every station's, the
// partners' before this one's).
void startStation(BandStations& band, Station& station, const Conditions& conditions, double pitchHz,
                  double lowHz, double highHz, const double* heard, int heardCount, double referenceLevel,
                  BandRandom& r) {
  const int rate = band.sampleRate;
  // The station: its speed, strength, fist, chirp and drift.
  const double lpm = randomUniform(r, kSlowestLpm, kFastestLpm);
  StationVoiceSetting own;
  own.hz = pitchHz;
  own.amplitude = referenceLevel * std::pow(10.0, randomUniform(r, kWeakestDb, kStrongestDb) / 20);
  station.own.fist = drawFist(lpm, rate, r);
  const bool chirps = randomUniform(r) < kChirpShare;
  const double chirpHz = randomUniform(r, kLeastChirpHz, kMostChirpHz) * (randomBelow(r, 2) ? 1 : -1);
  const bool drifts = randomUniform(r) < kDriftShare;
  const double driftHz = randomUniform(r, kLeastDriftHzPerMinute, kMostDriftHzPerMinute);
  if (chirps) own.chirpHz = chirpHz;
  if (drifts) own.driftHzPerMinute = driftHz;

  // Its partner: a little off its pitch, on the side where the nearest of
  // the pitches already heard (the tone's, the stations', their partners')
  // is farther, within the room; weaker, at a speed of its own.
  StationVoiceSetting partner;
  const double off = randomUniform(r, kPartnerNearestHz, kPartnerFarthestHz);
  double best = -1;
  for (const double hz : {pitchHz + off, pitchHz - off}) {
    const double within = std::clamp(hz, lowHz, highHz);
    double nearest = 1e9;
    for (int k = 0; k < heardCount; ++k)
      if (heard[k] != pitchHz) nearest = std::min(nearest, std::fabs(heard[k] - within));
    if (within == hz && nearest > best) best = nearest, partner.hz = hz;
  }
  if (best < 0) partner.hz = std::clamp(pitchHz + off, lowHz, highHz);  // a room narrower than the offset
  partner.amplitude = own.amplitude * std::pow(10.0, -randomUniform(r, kPartnerWeakerLeastDb, kPartnerWeakerMostDb) / 20);
  const double partnerLpm =
      std::clamp(lpm * randomUniform(r, kPartnerSlowerShare, kPartnerFasterShare), kSlowestLpm, kFastestLpm);
  station.partner.fist = drawFist(partnerLpm, rate, r);

  voiceStart(station.own.voice, own, conditions, rate, r);
  voiceStart(station.partner.voice, partner, conditions, rate, r);
  station.markCount = 0;
  startOver(band, station, r);
  station.nextFrame = randomUniform(r, 0, kLatestFirstOverS) * rate;  // the first over without its pause
}

double stationSample(BandStations& band, Station& station, BandRandom& random, double t) {
  if (t >= station.nextFrame) keyNextCharacter(band, station, random);
  double level = 0, since = -1;
  const double half = band.edgeFrames / 2;
  for (int k = 0; k < station.markCount; ++k) {
    const StationMark& m = station.marks[k];
    if (t > m.start - half && t < m.end + half) {
      level += keyedLevel(t, m.start, m.end, band.edgeFrames);
      since = t - (m.start - half);
    }
  }
  // Both voices run on, so that each one's fading and drift go on while the
  // other sends.
  const double own = voiceNext(station.own.voice, station.partnerKeying ? 0 : level, since, random);
  const double partner = voiceNext(station.partner.voice, station.partnerKeying ? level : 0, since, random);
  return own + partner;
}

}  // namespace

void stationRoom(const Conditions& conditions, int sampleRate, double toneHz, double& lowHz, double& highHz,
                 double& apartHz) {
  const double top = kHighestShare * sampleRate;
  double low = 0, high = 0;
  bandFilterEdges(toneHz, conditions.filterHz, sampleRate, low, high);
  low = std::max(low, kLowestStationHz);
  high = std::min(high, top);
  lowHz = std::max(low, toneHz - kFarthestStationHz);
  highHz = std::min(high, toneHz + kFarthestStationHz);
  if (highHz - lowHz < kLeastStationRoomHz) lowHz = low, highHz = high;
  if (highHz - lowHz < kLeastStationRoomHz) {
    // A passband cut short by the lowest pitch or the rate (a tone at either
    // end of the notes): the room widened about its middle.
    const double middle = std::clamp((lowHz + highHz) / 2, kLowestStationHz + kLeastStationRoomHz / 2,
                                     top - kLeastStationRoomHz / 2);
    lowHz = middle - kLeastStationRoomHz / 2, highHz = middle + kLeastStationRoomHz / 2;
  }
  const int count = std::clamp(conditions.qrmStations, 0, kMostQrmStations);
  // The tone and the stations each keep `apart` on either side: at most
  // 4 / 5 of the room, so that a pitch is always left.
  apartHz = std::min(kNearestStationHz, (highHz - lowHz) / (2.5 * (count + 1)));
}

void stationsStart(BandStations& stations, const Conditions& conditions, int sampleRate, double toneHz,
                   double referenceLevel, double edgeFrames, BandRandom& random) {
  stations = BandStations{};
  stations.count = std::clamp(conditions.qrmStations, 0, kMostQrmStations);
  stations.sampleRate = sampleRate;
  stations.edgeFrames = edgeFrames;
  if (stations.count == 0) return;
  stationPattern('E');  // the keyers' table is made here, not in the fill
  double low = 0, high = 0, apart = 0;
  stationRoom(conditions, sampleRate, toneHz, low, high, apart);
  // Every station's pitch first, so that each partner keeps clear of them all.
  double heard[2 * kMostQrmStations + 1] = {toneHz};
  for (int k = 0; k < stations.count; ++k) {
    trafficStart(stations.stations[k].traffic, random);
    heard[k + 1] = pitchIn(low, high, heard, k + 1, apart, randomUniform(random));
  }
  for (int k = 0; k < stations.count; ++k) {
    Station& station = stations.stations[k];
    startStation(stations, station, conditions, heard[k + 1], low, high, heard, stations.count + 1 + k, referenceLevel,
                 random);
    heard[stations.count + 1 + k] = station.partner.voice.setting.hz;
  }
}

void stationsNext(BandStations& stations, BandRandom& random, double& air) {
  const double t = static_cast<double>(stations.frame++);
  for (int k = 0; k < stations.count; ++k) air += stationSample(stations, stations.stations[k], random, t);
}

double stationsPower(const BandStations& stations) {
  double power = 0;
  for (int k = 0; k < stations.count; ++k) {
    const double a = stations.stations[k].own.voice.setting.amplitude;
    power += a * a / 2;
  }
  return power;
}

}  // namespace kl
