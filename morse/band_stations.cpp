// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/band_stations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "morse/band_filter.h"
#include "morse/code_table.h"
#include "runtime/key_edge.h"

namespace kl {
namespace {

constexpr double kSlowestLpm = 60, kFastestLpm = 140;        // [letters/min]
constexpr double kNearestHz = 80, kFarthestHz = 600;         // from the wanted tone [Hz]
constexpr double kWeakestDb = -15, kStrongestDb = 3;         // against the wanted tone [dB]

constexpr const char* kPrefixes[] = {"K", "W", "N", "AA", "G", "M", "F", "DL", "DJ", "JA", "JH", "VK", "EA", "I", "IK",
                                     "ON", "PA", "OH", "SM", "OK", "SP", "HA", "YO", "LZ", "UA", "VE", "ZL", "LU"};

void makeCall(char* out, std::size_t size, BandRandom& r) {
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < size) out[n++] = c;
  };
  for (const char* p = kPrefixes[randomBelow(r, static_cast<int>(std::size(kPrefixes)))]; *p; ++p) put(*p);
  put(static_cast<char>('0' + randomBelow(r, 10)));
  const int letters = 1 + randomBelow(r, 3);
  for (int k = 0; k < letters; ++k) put(static_cast<char>('A' + randomBelow(r, 26)));
  out[n] = 0;
}

// What a station sends: a call, an answer with a report, a sign-off. "%c" is
// its own call, "%o" another station's.
constexpr const char* kTransmissions[] = {
    "CQ CQ DE %c %c K",
    "CQ TEST %c %c",
    "%o DE %c 5NN TU K",
    "%o DE %c RST 599 599 BK",
    "R TU %o 73 DE %c K",
    "%o 5NN %c",
    "QRZ? DE %c K",
};

void compose(Station& station, BandRandom& r) {
  char other[12];
  makeCall(other, sizeof other, r);
  const char* form = kTransmissions[randomBelow(r, static_cast<int>(std::size(kTransmissions)))];
  int n = 0;
  auto put = [&](const char* p) {
    for (; *p; ++p)
      if (n + 1 < kStationTextBytes) station.text[n++] = *p;
  };
  for (const char* p = form; *p; ++p) {
    if (p[0] == '%' && p[1] == 'c') put(station.call), ++p;
    else if (p[0] == '%' && p[1] == 'o') put(other), ++p;
    else if (n + 1 < kStationTextBytes) station.text[n++] = *p;
  }
  station.text[n] = 0;
  station.textLength = n;
  station.at = 0;
}

// Keys the station's next character from its `nextFrame` on: its marks, then
// three units to the next one (seven after a word); after a transmission, a
// pause and the next one.
void keyNextCharacter(BandStations& band, Station& station, BandRandom& random) {
  const double unit = station.unitFrames;
  station.markCount = 0;
  if (station.at >= station.textLength) {
    compose(station, random);
    station.nextFrame += randomUniform(random, 1.5, 6.0) * band.sampleRate;
    return;
  }
  const unsigned char c = static_cast<unsigned char>(station.text[station.at++]);
  if (c == ' ') {
    station.nextFrame += 4 * unit;
    return;
  }
  const std::string* pattern = c < 128 ? band.patterns[c] : nullptr;
  double t = station.nextFrame;
  if (pattern) {
    for (char element : *pattern) {
      if (station.markCount == kStationMarks) break;
      const double length = element == '-' ? 3 * unit : unit;
      station.marks[station.markCount++] = {t, t + length};
      t += length + unit;
    }
  }
  station.nextFrame = t + 2 * unit;
}

void startStation(BandStations& band, Station& station, double toneHz, double referenceLevel, BandRandom& r) {
  makeCall(station.call, sizeof station.call, r);
  const double lpm = randomUniform(r, kSlowestLpm, kFastestLpm);
  station.unitFrames = 60.0 / (lpm * 10) * band.sampleRate;  // "PARIS " is 50 units for 5 letters
  const double offset = randomUniform(r, kNearestHz, kFarthestHz) * (randomBelow(r, 2) ? 1 : -1);
  const double hz = std::clamp(toneHz + offset, 150.0, kHighestShare * band.sampleRate);
  station.cyclesPerFrame = hz / band.sampleRate;
  station.phase = randomUniform(r);
  station.amplitude = referenceLevel * std::pow(10.0, randomUniform(r, kWeakestDb, kStrongestDb) / 20);
  station.markCount = 0;
  compose(station, r);
  station.nextFrame = randomUniform(r, 0, 3) * band.sampleRate;
}

double stationSample(BandStations& band, Station& station, BandRandom& random, double t) {
  if (t >= station.nextFrame) keyNextCharacter(band, station, random);
  double level = 0;
  const double half = band.edgeFrames / 2;
  for (int k = 0; k < station.markCount; ++k) {
    const KeyedMark& m = station.marks[k];
    if (t > m.start - half && t < m.end + half) level += keyedLevel(t, m.start, m.end, band.edgeFrames);
  }
  double sample = 0;
  if (level > 0) sample = station.amplitude * level * std::sin(2 * std::numbers::pi * station.phase);
  station.phase += station.cyclesPerFrame;
  station.phase -= std::floor(station.phase);
  return sample;
}

}  // namespace

void stationsStart(BandStations& stations, int count, int sampleRate, double toneHz, double referenceLevel,
                   double edgeFrames, BandRandom& random) {
  stations = BandStations{};
  stations.count = std::clamp(count, 0, kMostQrmStations);
  stations.sampleRate = sampleRate;
  stations.edgeFrames = edgeFrames;
  for (const CodeRow& row : codeTable())
    if (row.sound == RowSound::Pattern && row.key.size() == 1 && static_cast<unsigned char>(row.key[0]) < 128 &&
        row.language != RowLanguage::Japanese && !stations.patterns[static_cast<unsigned char>(row.key[0])])
      stations.patterns[static_cast<unsigned char>(row.key[0])] = &row.pattern;
  for (int k = 0; k < stations.count; ++k) startStation(stations, stations.stations[k], toneHz, referenceLevel, random);
}

void stationsNext(BandStations& stations, BandRandom& random, double& air) {
  const double t = static_cast<double>(stations.frame++);
  for (int k = 0; k < stations.count; ++k) air += stationSample(stations, stations.stations[k], random, t);
}

double stationsPower(const BandStations& stations) {
  double power = 0;
  for (int k = 0; k < stations.count; ++k) power += stations.stations[k].amplitude * stations.stations[k].amplitude / 2;
  return power;
}

}  // namespace kl
