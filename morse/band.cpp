// SPDX-License-Identifier: GPL-3.0-or-later
// The band: how each condition is made, sample by sample.
#include "morse/band.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "morse/code_table.h"
#include "runtime/key_edge.h"

namespace kl {
namespace {

constexpr double kReferenceBandHz = 500;    // the bandwidth the signal-to-noise ratio is stated in [Hz]
constexpr double kFadeInSeconds = 0.05;     // the band comes and goes over this [s]
constexpr double kWideLowestHz = 200;       // the wide filter's passband starts no lower [Hz]
constexpr double kHighestShare = 0.45;      // no filter corner above this share of the rate
constexpr int kFadeBlockFrames = 64;        // the fading's gain is worked out this often, and slides between [frames]
constexpr double kFadeCycleSpread = 0.4;    // each fade cycle lasts the period times 1 +- this
constexpr double kTwoPi = 2 * std::numbers::pi;

// --- random numbers ------------------------------------------------------------------
std::uint64_t nextRandom(BandRandom& r) {
  // splitmix64: fast, and every seed gives its own sequence.
  std::uint64_t z = (r.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double uniform(BandRandom& r) { return static_cast<double>(nextRandom(r) >> 11) * 0x1.0p-53; }
double uniform(BandRandom& r, double low, double high) { return low + (high - low) * uniform(r); }
int below(BandRandom& r, int n) { return static_cast<int>(uniform(r) * n); }

// Near-Gaussian white noise of variance 1: the sum of four uniform numbers
// (the four quarters of one draw), centred and scaled.
double gaussian(BandRandom& r) {
  const std::uint64_t bits = nextRandom(r);
  double sum = 0;
  for (int k = 0; k < 4; ++k) sum += static_cast<double>((bits >> (16 * k)) & 0xFFFF) / 65536.0;
  return (sum - 2.0) * std::numbers::sqrt3 ;
}

// --- the receiver's filter ---------------------------------------------------------------
// A Butterworth band-pass of order 2 x kBandFilterSections: the low-pass
// prototype's poles, moved to the band by s -> (s^2 + W0^2) / (s B), and to
// the sampled domain by the bilinear transform with both edges prewarped, so
// that the gain at the edges is exactly -6 dB. Each section holds one pole
// pair and a zero at 0 Hz and at half the rate, and has a gain of 1 at the
// tone, so that no section's state grows large.
double filtered(Biquad& q, double x) {
  const double y = q.b0 * x + q.z1;
  q.z1 = q.b1 * x - q.a1 * y + q.z2;
  q.z2 = q.b2 * x - q.a2 * y;
  return y;
}

std::complex<double> sectionResponse(const Biquad& q, double hz, int rate) {
  const std::complex<double> z1 = std::polar(1.0, -kTwoPi * hz / rate), z2 = z1 * z1;
  return (q.b0 + q.b1 * z1 + q.b2 * z2) / (1.0 + q.a1 * z1 + q.a2 * z2);
}

void designFilter(Band& band) {
  constexpr int order = kBandFilterSections;
  const int rate = band.sampleRate;
  double low = 0, high = 0;
  bandFilterEdges(band.toneHz, band.conditions.filterHz, rate, low, high);
  const double warpedLow = std::tan(std::numbers::pi * low / rate), warpedHigh = std::tan(std::numbers::pi * high / rate);
  const double centre2 = warpedLow * warpedHigh, width = warpedHigh - warpedLow;
  // The prototype's corner puts its -6 dB point at 1 (the edges).
  const double corner = std::pow(std::pow(10.0, 0.6) - 1, -1.0 / (2 * order));
  const double unityHz = std::min(band.toneHz, high);
  Biquad keep[kBandFilterSections];
  int made = 0;
  for (int k = 0; k < order; ++k) {
    const std::complex<double> p = std::polar(corner, std::numbers::pi * (2 * k + order + 1) / (2 * order));
    const std::complex<double> root = std::sqrt(p * p * width * width - 4 * centre2);
    for (const std::complex<double> s : {(p * width + root) / 2.0, (p * width - root) / 2.0}) {
      if (s.imag() <= 0 || made == order) continue;  // its conjugate makes the same section
      const std::complex<double> z = (1.0 + s) / (1.0 - s);
      Biquad q;
      q.b0 = 1, q.b1 = 0, q.b2 = -1;
      q.a1 = -2 * z.real();
      q.a2 = std::norm(z);
      const double scale = 1 / std::abs(sectionResponse(q, unityHz, rate));
      q.b0 = scale, q.b2 = -scale;
      keep[made++] = q;
    }
  }
  for (int k = 0; k < kBandFilterSections; ++k) {
    keep[k].z1 = band.filter[k].z1;  // a retune keeps what the filter holds
    keep[k].z2 = band.filter[k].z2;
    band.filter[k] = keep[k];
  }
}

// --- the other stations ----------------------------------------------------------------------
constexpr const char* kPrefixes[] = {"K", "W", "N", "AA", "G", "M", "F", "DL", "DJ", "JA", "JH", "VK", "EA", "I", "IK",
                                     "ON", "PA", "OH", "SM", "OK", "SP", "HA", "YO", "LZ", "UA", "VE", "ZL", "LU"};

void makeCall(char* out, std::size_t size, BandRandom& r) {
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < size) out[n++] = c;
  };
  for (const char* p = kPrefixes[below(r, static_cast<int>(std::size(kPrefixes)))]; *p; ++p) put(*p);
  put(static_cast<char>('0' + below(r, 10)));
  const int letters = 1 + below(r, 3);
  for (int k = 0; k < letters; ++k) put(static_cast<char>('A' + below(r, 26)));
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
  const char* form = kTransmissions[below(r, static_cast<int>(std::size(kTransmissions)))];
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
void keyNextCharacter(Band& band, Station& station) {
  const double unit = station.unitFrames;
  station.markCount = 0;
  if (station.at >= station.textLength) {
    compose(station, band.random);
    station.nextFrame += uniform(band.random, 1.5, 6.0) * band.sampleRate;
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

void startStation(Band& band, Station& station) {
  BandRandom& r = band.random;
  makeCall(station.call, sizeof station.call, r);
  const double lpm = uniform(r, 60, 140);  // [letters/min]
  station.unitFrames = 60.0 / (lpm * 10) * band.sampleRate;  // "PARIS " is 50 units for 5 letters
  const double offset = uniform(r, 80, 600) * (below(r, 2) ? 1 : -1);
  const double hz = std::clamp(band.toneHz + offset, 150.0, kHighestShare * band.sampleRate);
  station.cyclesPerFrame = hz / band.sampleRate;
  station.phase = uniform(r);
  station.amplitude = band.referenceLevel * std::pow(10.0, uniform(r, -15, 3) / 20);
  station.markCount = 0;
  compose(station, r);
  station.nextFrame = uniform(r, 0, 3) * band.sampleRate;
}

double stationSample(Band& band, Station& station, double t) {
  if (t >= station.nextFrame) keyNextCharacter(band, station);
  double level = 0;
  const double half = band.edgeFrames / 2;
  for (int k = 0; k < station.markCount; ++k) {
    const KeyedMark& m = station.marks[k];
    if (t > m.start - half && t < m.end + half) level += keyedLevel(t, m.start, m.end, band.edgeFrames);
  }
  double sample = 0;
  if (level > 0) sample = station.amplitude * level * std::sin(kTwoPi * station.phase);
  station.phase += station.cyclesPerFrame;
  station.phase -= std::floor(station.phase);
  return sample;
}

// --- fading and static ------------------------------------------------------------------------
void newFadeCycle(Band& band) {
  const double seconds = band.conditions.qsbPeriodS * uniform(band.random, 1 - kFadeCycleSpread, 1 + kFadeCycleSpread);
  band.fadeStep = 1.0 / (seconds * band.sampleRate);
}

double fadeGainAt(const Band& band) {
  const double depthDb = band.conditions.qsbDepthDb * (1 - std::cos(kTwoPi * band.fadePhase)) / 2;
  return std::pow(10.0, -depthDb / 20);
}

void scheduleCrash(Band& band) {
  const double meanFrames = 60.0 / band.conditions.qrnPerMinute * band.sampleRate;
  band.nextCrashFrame += -std::log(1 - uniform(band.random)) * meanFrames;
}

// The AGC's gain for the receiver's output `x` now: the followed peak rises
// towards a higher one, holds, then falls; the gain comes in with the band.
double agcGain(Band& band, double x) {
  const double size = std::fabs(x);
  if (size > band.agcEnvelope) {
    band.agcEnvelope += band.agcAttack * (size - band.agcEnvelope);
    band.agcHangLeft = band.agcHangFrames;
  } else if (band.agcHangLeft > 0) {
    --band.agcHangLeft;
  } else {
    band.agcEnvelope = std::max(band.agcLeast, band.agcEnvelope * band.agcDecay);
  }
  return 1 - band.level * (1 - band.agcTarget / band.agcEnvelope);
}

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
  band = Band{};
  band.on = bandOn(conditions) && sampleRate > 0;
  if (!band.on) return;
  band.conditions = conditions;
  band.conditions.qrmStations = std::clamp(conditions.qrmStations, 0, kMostQrmStations);
  band.sampleRate = sampleRate;
  band.toneHz = toneHz;
  band.referenceLevel = referenceLevel;
  band.edgeFrames = edgeFrames;
  band.random.state = seed;
  band.level = keptLevel;
  band.levelTarget = 1;
  band.levelStep = 1.0 / (kFadeInSeconds * sampleRate);
  for (const CodeRow& row : codeTable())
    if (row.sound == RowSound::Pattern && row.key.size() == 1 && static_cast<unsigned char>(row.key[0]) < 128 &&
        row.language != RowLanguage::Japanese && !band.patterns[static_cast<unsigned char>(row.key[0])])
      band.patterns[static_cast<unsigned char>(row.key[0])] = &row.pattern;

  const double tonePower = referenceLevel * referenceLevel / 2;
  // White noise of variance s^2 holds s^2 * 500 / (rate / 2) in 500 Hz.
  const double perReferenceBand = std::sqrt(sampleRate / 2.0 / kReferenceBandHz);
  if (conditions.noise) band.noiseSigma = std::sqrt(tonePower) * std::pow(10.0, -conditions.snrDb / 20.0) * perReferenceBand;
  if (conditions.qrnPerMinute > 0) {
    band.crashPeakSigma = std::sqrt(tonePower) * std::pow(10.0, conditions.qrnStrengthDb / 20.0) * perReferenceBand;
    scheduleCrash(band);
  }
  if (conditions.qsbDepthDb > 0) newFadeCycle(band);
  if (agcOn(conditions)) {
    band.agc = true;
    band.agcTarget = referenceLevel;
    band.agcEnvelope = referenceLevel;
    band.agcLeast = referenceLevel * std::pow(10.0, -(conditions.qsbDepthDb + kAgcRangeOverDepthDb) / 20.0);
    band.agcAttack = 1 - std::exp(-1.0 / (kAgcAttackSeconds * sampleRate));
    band.agcDecay = std::pow(10.0, -kAgcDecayDbPerSecond / 20.0 / sampleRate);
    band.agcHangFrames = static_cast<int>(std::lround(kAgcHangSeconds * sampleRate));
  }
  designFilter(band);
  double stationPower = 0;
  for (int k = 0; k < band.conditions.qrmStations; ++k) {
    startStation(band, band.stations[k]);
    stationPower += band.stations[k].amplitude * band.stations[k].amplitude / 2;
  }
  // Headroom from the power the filter lets through: the steady power, and a
  // crash at its peak on top of it (behind the AGC a crash is held down to
  // the tone's level by the AGC itself).
  double low = 0, high = 0;
  bandFilterEdges(toneHz, conditions.filterHz, sampleRate, low, high);
  const double heardShare = (high - low) / (sampleRate / 2.0);  // of white noise's power
  double power = tonePower + band.noiseSigma * band.noiseSigma * heardShare + stationPower;
  if (!band.agc) power += band.crashPeakSigma * band.crashPeakSigma * heardShare;
  band.gain = std::min(1.0, kBandRmsTarget / std::sqrt(power));
}

void bandTune(Band& band, double toneHz) {
  if (!band.on || toneHz == band.toneHz) return;
  band.toneHz = toneHz;
  designFilter(band);
}

double bandFilterGainDb(const Band& band, double hz) {
  std::complex<double> h = 1;
  for (const Biquad& q : band.filter) h *= sectionResponse(q, hz, band.sampleRate);
  return 20 * std::log10(std::abs(h));
}

void bandFilterEdges(double toneHz, int widthHz, int sampleRate, double& lowHz, double& highHz) {
  const double top = kHighestShare * sampleRate;
  if (widthHz < 1000) {
    // Geometric about the tone: low x high = tone^2, high - low = width.
    const double tone = std::min(toneHz, top - widthHz);
    lowHz = (std::sqrt(widthHz * widthHz + 4 * tone * tone) - widthHz) / 2;
    highHz = lowHz + widthHz;
  } else {
    lowHz = std::max(toneHz - widthHz / 2.0, kWideLowestHz);
    highHz = std::min(lowHz + widthHz, top);
  }
}

bool agcOn(const Conditions& conditions) { return conditions.qsbDepthDb > 0; }

void bandStop(Band& band) { band.levelTarget = 0; }

bool bandSounding(const Band& band) { return band.on && (band.level > 0 || band.levelTarget > 0); }

void bandMix(Band& band, float* out, int frames) {
  if (!band.on) return;
  const int stations = band.conditions.qrmStations;
  const bool fading = band.conditions.qsbDepthDb > 0;
  for (int i = 0; i < frames; ++i, ++band.frame) {
    const double t = static_cast<double>(band.frame);
    if (fading && band.frame % kFadeBlockFrames == 0) {
      // The gain slides to where the fade will be one block on.
      band.fadePhase += band.fadeStep * kFadeBlockFrames;
      if (band.fadePhase >= 1) {
        band.fadePhase -= 1;
        newFadeCycle(band);
      }
      band.fadeSlope = (fadeGainAt(band) - band.fadeGain) / kFadeBlockFrames;
    }
    if (fading) band.fadeGain += band.fadeSlope;
    if (band.level != band.levelTarget)
      band.level = band.levelTarget > band.level ? std::min(band.levelTarget, band.level + band.levelStep)
                                                 : std::max(band.levelTarget, band.level - band.levelStep);

    double air = 0;
    if (band.noiseSigma > 0) air += band.noiseSigma * gaussian(band.random);
    if (band.crashPeakSigma > 0) {
      if (t >= band.nextCrashFrame) {
        band.crashSigma = band.crashPeakSigma * uniform(band.random, 0.5, 1.0);
        band.crashDecay = std::exp(-1.0 / (uniform(band.random, 0.02, 0.12) * band.sampleRate));
        scheduleCrash(band);
      }
      if (band.crashSigma > 1e-9) {
        air += band.crashSigma * gaussian(band.random);
        band.crashSigma *= band.crashDecay;
      }
    }
    for (int k = 0; k < stations; ++k) air += stationSample(band, band.stations[k], t);
    for (Biquad& q : band.filter) air = filtered(q, air);

    const double wanted = out[i] * (1 - band.level * (1 - band.fadeGain));
    double heard = wanted + band.level * air;
    if (band.agc) heard *= agcGain(band, heard);
    // The headroom holds from a play's first frame (a band starts as a play
    // opens, before its first mark: a tone that began louder and was turned
    // down over the fade-in would swell), and goes with the band as it fades
    // out after the play.
    const double gain = band.levelTarget > 0 ? band.gain : 1 - band.level * (1 - band.gain);
    out[i] = static_cast<float>(limited(gain * heard));
  }
  if (band.level == 0 && band.levelTarget == 0) band.on = false;
}

}  // namespace kl
