// SPDX-License-Identifier: GPL-3.0-or-later
// A Butterworth band-pass of order 2 x kBandFilterSections: the low-pass
// prototype's poles, moved to the band by s -> (s^2 + W0^2) / (s B), and to
// the sampled domain by the bilinear transform with both edges prewarped, so
// that the gain at the edges is exactly -6 dB. Each section holds one pole
// pair and a zero at 0 Hz and at half the rate, and has a gain of 1 at the
// tone, so that no section's state grows large.
#include "morse/band_filter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace kl {
namespace {

constexpr double kWideLowestHz = 200;  // the wide filter's passband starts no lower [Hz]
constexpr double kTwoPi = 2 * std::numbers::pi;

std::complex<double> sectionResponse(const Biquad& q, double hz, int rate) {
  const std::complex<double> z1 = std::polar(1.0, -kTwoPi * hz / rate), z2 = z1 * z1;
  return (q.b0 + q.b1 * z1 + q.b2 * z2) / (1.0 + q.a1 * z1 + q.a2 * z2);
}

}  // namespace

void filterStart(BandFilter& filter, int widthHz, int sampleRate, double toneHz) {
  constexpr int order = kBandFilterSections;
  const int rate = sampleRate;
  filter.sampleRate = sampleRate;
  double low = 0, high = 0;
  bandFilterEdges(toneHz, widthHz, rate, low, high);
  const double warpedLow = std::tan(std::numbers::pi * low / rate), warpedHigh = std::tan(std::numbers::pi * high / rate);
  const double centre2 = warpedLow * warpedHigh, width = warpedHigh - warpedLow;
  // The prototype's corner puts its -6 dB point at 1 (the edges).
  const double corner = std::pow(std::pow(10.0, 0.6) - 1, -1.0 / (2 * order));
  const double unityHz = std::min(toneHz, high);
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
    keep[k].z1 = filter.sections[k].z1;  // a retune keeps what the filter holds
    keep[k].z2 = filter.sections[k].z2;
    filter.sections[k] = keep[k];
  }
}

double filterGainDb(const BandFilter& filter, double hz) {
  std::complex<double> h = 1;
  for (const Biquad& q : filter.sections) h *= sectionResponse(q, hz, filter.sampleRate);
  return 20 * std::log10(std::abs(h));
}

namespace {

// The group delay of a polynomial in 1/z, c0 + c1 / z + c2 / z^2, at the
// angle `w` [samples]: Re(sum k c_k e^-jwk / sum c_k e^-jwk).
double polynomialDelay(double c0, double c1, double c2, double w) {
  const std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
  return std::real((c1 * z1 + 2.0 * c2 * z2) / (c0 + c1 * z1 + c2 * z2));
}

}  // namespace

double filterGroupDelaySeconds(const BandFilter& filter, double hz) {
  if (filter.sampleRate <= 0) return 0;
  const double w = kTwoPi * hz / filter.sampleRate;
  double samples = 0;
  for (const Biquad& q : filter.sections) samples += polynomialDelay(q.b0, q.b1, q.b2, w) - polynomialDelay(1, q.a1, q.a2, w);
  return samples / filter.sampleRate;
}

double filterRingSeconds(const BandFilter& filter, double db) {
  if (filter.sampleRate <= 0) return 0;
  // A section's poles have the radius sqrt(a2): its modes fall by that a sample.
  double slowest = 0;
  for (const Biquad& q : filter.sections) slowest = std::max(slowest, std::sqrt(std::max(q.a2, 0.0)));
  if (slowest <= 0 || slowest >= 1) return 0;
  return db / 20 * std::log(10.0) / -std::log(slowest) / filter.sampleRate;
}

bool filterQuiet(const BandFilter& filter) {
  for (const Biquad& q : filter.sections)
    if (std::fabs(q.z1) > kFilterQuietLevel || std::fabs(q.z2) > kFilterQuietLevel) return false;
  return true;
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

}  // namespace kl
