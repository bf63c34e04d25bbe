// The one edge routine that shapes every keyed tone: our marks and the other
// stations' alike, so that none of them clicks.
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

// The level of a mark from `start` to `end` at `t`: its key signal smoothed
// by the edge, so that both edges are centred on the ideal instants even for
// marks shorter than an edge.
inline double keyedLevel(double start, double end, double t, double width) {
  return keyStep(t - start, width) - keyStep(t - end, width);
}

}  // namespace kl
