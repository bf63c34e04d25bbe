// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring rendered sound in samples: envelope, key instants, pitch, spectrum.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace kl::test {

// The signal mixed down by a tone of known frequency.
inline std::vector<std::complex<double>> mixedDown(const std::vector<float>& samples, double omega) {
  std::vector<std::complex<double>> mixed(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    mixed[i] = std::polar(static_cast<double>(samples[i]), -omega * static_cast<double>(i));
  return mixed;
}

// The envelope of a tone of known frequency: the signal mixed down by the
// tone and low-passed by a symmetric Blackman-Harris window six periods long,
// which takes out the double-frequency term and, being symmetric, keeps the
// half-amplitude point of an edge where it is. Silence is assumed outside.
inline std::vector<double> envelopeOf(const std::vector<float>& samples, double hz, int sampleRate) {
  const double omega = 2 * std::numbers::pi * hz / sampleRate;
  const int half = static_cast<int>(std::lround(3.0 * sampleRate / hz));
  std::vector<double> weight(static_cast<size_t>(2 * half + 1));
  double total = 0;
  for (int k = -half; k <= half; ++k) {
    const double x = std::numbers::pi * (k + half) / half;
    const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    weight[static_cast<size_t>(k + half)] = w;
    total += w;
  }
  const std::vector<std::complex<double>> mixed = mixedDown(samples, omega);
  const long size = static_cast<long>(samples.size());
  std::vector<double> envelope(samples.size(), 0.0);
  for (long i = 0; i < size; ++i) {
    std::complex<double> acc = 0;
    for (long k = std::max(-static_cast<long>(half), -i); k <= half && i + k < size; ++k)
      acc += weight[static_cast<size_t>(k + half)] * mixed[static_cast<size_t>(i + k)];
    envelope[static_cast<size_t>(i)] = 2 * std::abs(acc) / total;
  }
  return envelope;
}

// Where the envelope crosses `level`, upward (key-down) and downward
// (key-up), interpolated between samples [frames].
struct Crossings {
  std::vector<double> up, down;
};
inline Crossings crossingsOf(const std::vector<double>& envelope, double level) {
  Crossings c;
  for (size_t i = 1; i < envelope.size(); ++i) {
    const double a = envelope[i - 1] - level, b = envelope[i] - level;
    if ((a < 0) == (b < 0)) continue;
    const double at = static_cast<double>(i - 1) + a / (a - b);
    (b >= 0 ? c.up : c.down).push_back(at);
  }
  return c;
}

// The frequency of a steady stretch of tone, from its zero crossings [Hz].
inline double frequencyOf(const std::vector<float>& samples, size_t from, size_t to, int sampleRate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if ((samples[i - 1] < 0) == (samples[i] < 0)) continue;
    const double at = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
    if (first < 0) first = at;
    last = at;
    ++crossings;
  }
  return (crossings - 1) / 2.0 / ((last - first) / sampleRate);
}

// The whole render under a 4-term Blackman-Harris window (sidelobes 92 dB
// down), for spectrumAt.
inline std::vector<double> windowed(const std::vector<float>& samples) {
  const double n = static_cast<double>(samples.size());
  std::vector<double> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const double x = 2 * std::numbers::pi * static_cast<double>(i) / (n - 1);
    out[i] = (0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x)) * samples[i];
  }
  return out;
}

// The level of a windowed render at `hz`: one term of a DFT [linear].
inline double spectrumAt(const std::vector<double>& windowedSamples, double hz, int sampleRate) {
  const double step = -2 * std::numbers::pi * hz / sampleRate;
  const std::complex<double> rotate = std::polar(1.0, step);
  std::complex<double> acc = 0, turn = 1;
  for (size_t i = 0; i < windowedSamples.size(); ++i) {
    acc += windowedSamples[i] * turn;
    turn *= rotate;
    if (i % 1024 == 1023) turn = std::polar(1.0, step * static_cast<double>(i + 1));
  }
  return std::abs(acc);
}

inline double decibels(double ratio) { return 20 * std::log10(ratio); }

}  // namespace kl::test
