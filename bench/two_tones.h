// SPDX-License-Identifier: GPL-3.0-or-later
// Two tones told apart on a recording: the Morse tone and the beep, each
// found by an envelope that does not see the other.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace kl::bench {

// The envelope of the tone `hz` (its amplitude, sample by sample), blind to
// a steady tone `otherHz`: the signal mixed down by `hz` and averaged over a
// window of two periods of the difference frequency, whose response is zero
// there (and at the double frequency's neighbourhood it is small). The
// average is centred, so an edge's half-amplitude point stays where it is;
// an edge of the other tone leaks in for a window's length, at most a third
// of its amplitude.
inline std::vector<double> envelopeBlindTo(const std::vector<float>& samples, double hz, double otherHz,
                                           int sampleRate) {
  const long window = std::lround(2.0 * sampleRate / std::fabs(hz - otherHz));
  const long half = window / 2;
  const double omega = 2 * std::numbers::pi * hz / sampleRate;
  const long size = static_cast<long>(samples.size());
  // Running sum of the mixed-down signal: sum[i] holds samples 0 .. i-1.
  std::vector<std::complex<double>> sum(static_cast<std::size_t>(size) + 1);
  for (long i = 0; i < size; ++i)
    sum[static_cast<std::size_t>(i + 1)] =
        sum[static_cast<std::size_t>(i)] + std::polar(static_cast<double>(samples[static_cast<std::size_t>(i)]),
                                                      -omega * static_cast<double>(i));
  std::vector<double> envelope(static_cast<std::size_t>(size), 0.0);
  for (long i = 0; i < size; ++i) {
    const long from = std::max(i - half, 0L), to = std::min(i - half + window, size);
    envelope[static_cast<std::size_t>(i)] =
        2 * std::abs(sum[static_cast<std::size_t>(to)] - sum[static_cast<std::size_t>(from)]) / static_cast<double>(window);
  }
  return envelope;
}

// Runs where an envelope is at or above `level`: [first, last] samples.
struct Run {
  long first, last;
};
inline std::vector<Run> runsAbove(const std::vector<double>& envelope, double level) {
  std::vector<Run> runs;
  bool in = false;
  for (long i = 0; i < static_cast<long>(envelope.size()); ++i) {
    const bool above = envelope[static_cast<std::size_t>(i)] >= level;
    if (above && !in) runs.push_back({i, i});
    if (above) runs.back().last = i;
    in = above;
  }
  return runs;
}

}  // namespace kl::bench
