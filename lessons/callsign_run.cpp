// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/callsign_run.h"

#include <algorithm>
#include <unordered_set>

#include "lessons/callsigns.h"

namespace kl {

int returningShare(int calls) { return (std::max(0, calls) + 2) / 5; }

std::vector<RunCall> chooseRunCalls(int calls, int language, const std::vector<std::string>& comeBack,
                                    std::uint64_t seed) {
  std::vector<RunCall> run(static_cast<std::size_t>(std::max(0, calls)));
  std::unordered_set<std::string> taken;
  std::vector<std::string> back;
  for (const std::string& call : comeBack) {
    if (static_cast<int>(back.size()) >= returningShare(calls)) break;
    if (!call.empty() && taken.insert(call).second) back.push_back(call);
  }
  // Spread evenly: the k-th in the middle of the k-th of as many stretches.
  const std::size_t k = back.size();
  for (std::size_t j = 0; j < k; ++j) run[(2 * j + 1) * run.size() / (2 * k)] = {back[j], true};
  CallsignDraw draw(language, seed);
  for (RunCall& c : run) {
    if (c.returning) continue;
    do c.call = draw.next();
    while (!taken.insert(c.call).second);
  }
  return run;
}

}  // namespace kl
