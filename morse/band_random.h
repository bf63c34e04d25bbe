// SPDX-License-Identifier: GPL-3.0-or-later
// The band's random numbers: one seeded generator that every effect draws
// from in a fixed order, so that the same seed gives the same samples.
#pragma once

#include <cstdint>
#include <numbers>

namespace kl {

struct BandRandom {
  std::uint64_t state = 0;
};

inline std::uint64_t nextRandom(BandRandom& r) {
  // splitmix64: fast, and every seed gives its own sequence.
  std::uint64_t z = (r.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in [0, 1), in [low, high), and an integer in [0, n).
inline double randomUniform(BandRandom& r) { return static_cast<double>(nextRandom(r) >> 11) * 0x1.0p-53; }
inline double randomUniform(BandRandom& r, double low, double high) { return low + (high - low) * randomUniform(r); }
inline int randomBelow(BandRandom& r, int n) { return static_cast<int>(randomUniform(r) * n); }

// Near-Gaussian white noise of variance 1: the sum of four uniform numbers
// (the four quarters of one draw), centred and scaled.
inline double randomGaussian(BandRandom& r) {
  const std::uint64_t bits = nextRandom(r);
  double sum = 0;
  for (int k = 0; k < 4; ++k) sum += static_cast<double>((bits >> (16 * k)) & 0xFFFF) / 65536.0;
  return (sum - 2.0) * std::numbers::sqrt3;
}

}  // namespace kl
