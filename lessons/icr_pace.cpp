// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/icr_pace.h"

#include <algorithm>

#include "morse/speed_units.h"

namespace kl {

IcrVerdict icrVerdict(bool right, std::optional<int> reactionMs, const IcrRules& rules) {
  if (!right) return IcrVerdict::Wrong;
  return reactionMs && *reactionMs <= rules.deadlineMs ? IcrVerdict::InTime : IcrVerdict::Late;
}

int paceAfter(IcrPace& pace, IcrVerdict verdict, const IcrRules& rules) {
  // The speed box's own bounds: the slowest it keeps, the fastest KEYLARK sends.
  const int slowest = speedForTempo(slowestTempo);
  const int before = pace.lettersPerMinute;
  if (verdict == IcrVerdict::InTime) {
    if (++pace.rightsInTime < rules.rightsPerStep) return 0;
    pace.rightsInTime = 0;
    pace.lettersPerMinute = std::min(fastestLpm, pace.lettersPerMinute + rules.stepLpm);
  } else {
    pace.rightsInTime = 0;
    pace.lettersPerMinute = std::max(slowest, pace.lettersPerMinute - rules.stepLpm);
  }
  return pace.lettersPerMinute > before ? 1 : pace.lettersPerMinute < before ? -1 : 0;
}

std::optional<int> medianReactionMs(std::vector<int> reactionsMs) {
  if (reactionsMs.empty()) return std::nullopt;
  const std::size_t middle = reactionsMs.size() / 2;
  std::nth_element(reactionsMs.begin(), reactionsMs.begin() + static_cast<std::ptrdiff_t>(middle), reactionsMs.end());
  const int upper = reactionsMs[middle];
  if (reactionsMs.size() % 2 == 1) return upper;
  const int lower = *std::max_element(reactionsMs.begin(), reactionsMs.begin() + static_cast<std::ptrdiff_t>(middle));
  return (lower + upper) / 2;
}

}  // namespace kl
