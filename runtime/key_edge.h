// SPDX-License-Identifier: GPL-3.0-or-later
// The one edge that shapes every keyed sound, the synthesizer's marks and the
// output's beep alike: a raised cosine centred on the ideal key instant, so
// that a sound measured at half amplitude lasts exactly its keyed length.
#pragma once

#include <cmath>
#include <numbers>

namespace kl {

// The smoothed key-down step: 0 before the edge, 1 after it, a raised cosine
// of width `width` centred on 0 in between (0.5 exactly at 0).
inline double keyStep(double x, double width) {
  const double half = width / 2;
  if (x <= -half) return 0;
  if (x >= half) return 1;
  return 0.5 + 0.5 * std::sin(std::numbers::pi * x / width);
}

// The level at `t` of a sound keyed down at `down` and up at `up`, both
// edges `width` wide, so that sounds shorter than an edge stay centred too.
inline double keyedLevel(double t, double down, double up, double width) {
  return keyStep(t - down, width) - keyStep(t - up, width);
}

}  // namespace kl
