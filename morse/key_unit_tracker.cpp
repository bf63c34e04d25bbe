// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/key_unit_tracker.h"

#include <algorithm>
#include <cmath>

namespace kl {
namespace {

// The grid: units from 8 ms (750 letters/min) up, one per cent apart, so the
// last is about 1.3 s (under 5 letters/min).
constexpr double kShortestUnitUs = 8000;
constexpr double kStep = 0.01;  // natural log of one bin's ratio
// A sender's jitter as the tracker assumes it [units]: wide enough for a
// shaky hand, so that no single mark decides.
constexpr double kJitterUnits = 0.35;
// A mark or gap that fits nothing (a bounce, a pause) weighs this much.
constexpr double kStray = 0.05;
// Before each observation: the share of each bin given to each neighbour (a
// drift of about a third of a per cent), and the share given to a change of
// speed at once. A sender who changes speed mostly changes it by less than
// half or double: that share is spread around the present estimate, a
// factor of two one standard deviation (70 bins), with a little over the
// whole grid. A run of dits and their gaps keyed at one speed is timed as a
// run of dahs and character gaps at three times it; only so is the nearer
// reading taken.
constexpr double kBlur = 0.05;
constexpr double kJump = 0.003;
constexpr double kJumpSpreadBins = 70;
constexpr double kJumpAnywhere = 0.1;  // of the jump's share, over the whole grid
// The belief counts as settled when the bins within 15 % of the estimate hold
// this much of it, after this many observations.
constexpr double kSettledShare = 0.8;
constexpr int kSettledAfter = 8;
constexpr int kSettledHalfWidth = 14;  // bins

double unitOfBin(std::size_t bin) { return kShortestUnitUs * std::exp(kStep * static_cast<double>(bin)); }

// A normal density without its constant factor, which every bin shares.
double normal(double x, double mean, double sd) {
  const double z = (x - mean) / sd;
  return std::exp(-0.5 * z * z) / sd;
}

}  // namespace

KeyUnitTracker::KeyUnitTracker() { reset(); }

// Before anything is keyed, a longer unit is likelier in proportion to its
// length: so a first mark alone is read as a dit rather than a dah (each
// explains it equally well), and a learner's first, slow marks are read as
// they are meant.
void KeyUnitTracker::reset() {
  double total = 0;
  for (std::size_t i = 0; i < kBins; ++i) total += belief_[i] = unitOfBin(i);
  for (double& b : belief_) b /= total;
  observations_ = 0;
  settled_ = false;
  estimate();
}

// The jump's share, around bin 0 of a grid twice as wide, summing to one
// wherever it is centred (the grid's ends cut it, which only the slowest and
// fastest units see).
const std::array<double, 2 * KeyUnitTracker::kBins>& jumpShape() {
  static const auto shape = [] {
    std::array<double, 2 * KeyUnitTracker::kBins> s{};
    double total = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double offset = static_cast<double>(i) - static_cast<double>(KeyUnitTracker::kBins);
      total += s[i] = std::exp(-0.5 * offset * offset / (kJumpSpreadBins * kJumpSpreadBins));
    }
    for (double& v : s) v /= total;
    return s;
  }();
  return shape;
}

template <typename Likelihood>
void KeyUnitTracker::observe(Likelihood likelihood) {
  const std::size_t centre = estimateBin_;
  const auto jumpTo = [&](std::size_t bin) {
    return kJump * ((1 - kJumpAnywhere) * jumpShape()[bin + kBins - centre] + kJumpAnywhere / kBins);
  };
  std::array<double, kBins> blurred{};
  for (std::size_t i = 0; i < kBins; ++i) {
    const double left = i > 0 ? belief_[i - 1] : belief_[i];
    const double right = i + 1 < kBins ? belief_[i + 1] : belief_[i];
    blurred[i] = (1 - 2 * kBlur) * belief_[i] + kBlur * (left + right);
  }
  double total = 0;
  for (std::size_t i = 0; i < kBins; ++i) {
    const double prior = (1 - kJump) * blurred[i] + jumpTo(i);
    belief_[i] = prior * likelihood(unitOfBin(i));
    total += belief_[i];
  }
  if (!(total > 0) || !std::isfinite(total)) {  // nothing fits at all: keep the prior
    for (std::size_t i = 0; i < kBins; ++i) belief_[i] = (1 - kJump) * blurred[i] + jumpTo(i);
    total = 1;
  }
  for (double& b : belief_) b /= total;
  ++observations_;
  estimate();
}

void KeyUnitTracker::addMark(double lengthUs, double ditUnits, double dahUnits) {
  if (!(lengthUs > 0)) return;
  observe([&](double unitUs) {
    const double sd = kJitterUnits * unitUs;
    return (1 - kStray) * 0.5 * (normal(lengthUs, ditUnits * unitUs, sd) + normal(lengthUs, dahUnits * unitUs, sd)) +
           kStray / lengthUs;
  });
}

// A long gap says only that the unit is at most half of it: its density is
// the same for every such unit (flat over the log of its length).
void KeyUnitTracker::addGap(double lengthUs) {
  if (!(lengthUs > 0)) return;
  observe([&](double unitUs) {
    const double inside = normal(lengthUs, unitUs, kJitterUnits * unitUs);
    const double between = lengthUs >= 2 * unitUs ? 1 / lengthUs : 0;
    return (1 - kStray) * 0.5 * (inside + between) + kStray / lengthUs;
  });
}

// The bins that hold the most belief within 15 % of each other, and the
// mean of the log unit over them: a wide hill and a narrow one of the same
// weight count the same, and a second hill (a change of speed being taken
// in) does not pull the estimate between the two.
void KeyUnitTracker::estimate() {
  double window = 0;
  for (std::size_t i = 0; i <= kSettledHalfWidth * 2; ++i) window += belief_[i];
  double bestWindow = window;
  std::size_t peak = kSettledHalfWidth;
  for (std::size_t centre = kSettledHalfWidth + 1; centre + kSettledHalfWidth < kBins; ++centre) {
    window += belief_[centre + kSettledHalfWidth] - belief_[centre - kSettledHalfWidth - 1];
    if (window > bestWindow) bestWindow = window, peak = centre;
  }
  const std::size_t from = peak >= kSettledHalfWidth ? peak - kSettledHalfWidth : 0;
  const std::size_t to = std::min(kBins - 1, peak + kSettledHalfWidth);
  double mass = 0, logSum = 0;
  for (std::size_t i = from; i <= to; ++i) {
    mass += belief_[i];
    logSum += belief_[i] * static_cast<double>(i);
  }
  const double bin = mass > 0 ? logSum / mass : static_cast<double>(peak);
  estimateBin_ = static_cast<std::size_t>(std::lround(bin));
  unitUs_ = kShortestUnitUs * std::exp(kStep * bin);
  settled_ = observations_ >= kSettledAfter && mass >= kSettledShare;
}

}  // namespace kl
