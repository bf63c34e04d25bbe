// SPDX-License-Identifier: GPL-3.0-or-later
// The pace of the ICR drill (instant character recognition): a character
// must be answered within a deadline from the end of its last mark at the
// speaker; every few answers right in time the speed steps up, and a wrong
// or a late answer steps it down. Pure rules, so the tests need no clock.
#pragma once

#include <optional>
#include <vector>

namespace kl {

struct IcrRules {
  int deadlineMs = 1000;   // [ms] from the end of the character's last mark at the speaker
  int rightsPerStep = 3;   // answers right in time before the speed steps up
  int stepLpm = 5;         // [letters/min] of one step, up or down
};
inline constexpr int kIcrLowestDeadlineMs = 300, kIcrHighestDeadlineMs = 3000;  // [ms]
inline constexpr int kIcrMostRightsPerStep = 20;
inline constexpr int kIcrLargestStepLpm = 30;  // [letters/min]

enum class IcrVerdict { InTime, Late, Wrong };

struct IcrPace {
  int lettersPerMinute = 100;  // the speed the next character sounds at [letters/min]
  int rightsInTime = 0;        // since the last step
};

// An answer's verdict: wrong whatever its time; right but after the
// deadline (or with no reaction known: it cannot be shown to be in time) late.
IcrVerdict icrVerdict(bool right, std::optional<int> reactionMs, const IcrRules& rules);

// The pace after an answer; the speed stays within what the speed box
// takes (slowestTempo to fastestTempo). Returns the step taken: +1, -1 or 0.
int paceAfter(IcrPace& pace, IcrVerdict verdict, const IcrRules& rules);

// The median of the reactions so far [ms]; empty before the first.
std::optional<int> medianReactionMs(std::vector<int> reactionsMs);

}  // namespace kl
