// SPDX-License-Identifier: GPL-3.0-or-later
// The calls of one run of the callsign speed test: fresh calls drawn, and
// among them the calls the learner missed in earlier runs, come back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kl {

struct RunCall {
  std::string call;
  bool returning = false;  // missed in an earlier run, come back
};

// How many of a run of `calls` are calls missed before: a fifth, rounded.
int returningShare(int calls);

// `calls` calls, no two the same. Up to returningShare(calls) of them are
// taken from `comeBack` (the longest missed first), spread evenly over the
// run; the rest are drawn fresh for `language` from `seed`.
std::vector<RunCall> chooseRunCalls(int calls, int language, const std::vector<std::string>& comeBack,
                                    std::uint64_t seed);

}  // namespace kl
