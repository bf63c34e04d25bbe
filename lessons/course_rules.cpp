// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/course_rules.h"

#include <algorithm>

#include "record/statistics.h"

namespace kl {
namespace {

bool inSet(const std::string& learnt, std::uint8_t c) {
  return learnt.find(static_cast<char>(c)) != std::string::npos;
}

// At least `percent` of `answers` were right, in whole numbers.
bool shareAtLeast(int right, int answers, int percent) { return right * 100 >= percent * answers; }

std::optional<int> sortedMedian(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return medianOf(values);
}

// A character's recent answers, newest first, as its weight reads them.
struct CharacterRecent {
  int answers = 0, wrong = 0;
  std::vector<int> reactionsMs;  // [ms] of the right ones with a known reaction
};

}  // namespace

void remember(AnswerHistory& history, const Outcome& outcome) {
  history.push_back(outcome);
  while (history.size() > kHistoryAnswers) history.pop_front();
}

GateFigures gateFigures(const std::string& learnt, const AnswerHistory& history) {
  GateFigures f;
  if (learnt.empty()) return f;
  const auto newest = static_cast<std::uint8_t>(learnt.back());
  std::vector<int> newestReactions;
  for (auto it = history.rbegin(); it != history.rend(); ++it) {
    if (!inSet(learnt, it->expected)) continue;  // a character since dropped from the set, or of a cram
    if (f.answers < kGateAnswers) {
      ++f.answers;
      f.right += it->right;
    }
    if (it->expected == newest && f.newestAnswers < kNewestAnswers) {
      ++f.newestAnswers;
      f.newestRight += it->right;
      if (it->right && it->reactionMs) newestReactions.push_back(*it->reactionMs);
    }
    if (f.answers == kGateAnswers && f.newestAnswers == kNewestAnswers) break;
  }
  f.newestMedianMs = sortedMedian(std::move(newestReactions));
  return f;
}

bool newestKnown(const GateFigures& f, const GateRule& rule) {
  return f.newestAnswers >= kNewestAnswers && shareAtLeast(f.newestRight, f.newestAnswers, rule.accuracyPercent) &&
         f.newestMedianMs && *f.newestMedianMs < rule.reactionLimitMs;
}

bool gateHolds(const GateFigures& f, const GateRule& rule) {
  return f.answers >= kGateAnswers && shareAtLeast(f.right, f.answers, rule.accuracyPercent) && newestKnown(f, rule);
}

std::vector<double> questionWeights(const std::string& learnt, const AnswerHistory& history, std::uint8_t previous,
                                    const GateRule& rule) {
  const std::size_t n = learnt.size();
  std::vector<CharacterRecent> recent(n);
  std::vector<int> confusions(n, 0);  // with `previous`, either way round
  std::vector<int> learnerReactions;
  int scanned = 0;
  for (auto it = history.rbegin(); it != history.rend(); ++it, ++scanned) {
    const std::size_t at = learnt.find(static_cast<char>(it->expected));
    if (at == std::string::npos) continue;
    CharacterRecent& r = recent[at];
    if (r.answers < kCharacterAnswers) {
      ++r.answers;
      if (!it->right) ++r.wrong;
      if (it->right && it->reactionMs) r.reactionsMs.push_back(*it->reactionMs);
    }
    if (it->right && it->reactionMs && learnerReactions.size() < static_cast<std::size_t>(kLearnerReactions))
      learnerReactions.push_back(*it->reactionMs);
    if (previous && !it->right && scanned < kConfusionAnswers) {
      if (it->expected == previous) {
        const std::size_t other = learnt.find(static_cast<char>(it->typed));
        if (other != std::string::npos) ++confusions[other];
      } else if (it->typed == previous) {
        ++confusions[at];
      }
    }
  }
  const std::optional<int> learnerMedian = sortedMedian(std::move(learnerReactions));

  std::vector<double> weights(n);
  for (std::size_t i = 0; i < n; ++i) {
    const CharacterRecent& r = recent[i];
    // The error rate with one right and one wrong answer assumed: a new
    // character counts as half known, and one lucky answer proves little.
    double w = (r.wrong + 1.0) / (r.answers + 2.0);
    if (learnerMedian && *learnerMedian > 0 && r.reactionsMs.size() >= static_cast<std::size_t>(kReactionsForSpeed)) {
      const double slowness = static_cast<double>(*sortedMedian(r.reactionsMs)) / *learnerMedian;
      w *= std::clamp(slowness, kFastestFactor, kSlowestFactor);
    }
    weights[i] = std::max(kFloorWeight, w);  // a character known well is still heard now and then
  }
  if (n > 1 && !newestKnown(gateFigures(learnt, history), rule)) {
    double others = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) others += weights[i];
    weights[n - 1] = std::max(weights[n - 1], kNewestShare * others);
  }
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<std::uint8_t>(learnt[i]) != previous)
      weights[i] *= 1.0 + kConfusionPull * std::min(confusions[i], kConfusionsCounted);
  return weights;
}

std::uint8_t pickByWeight(const std::string& learnt, const std::vector<double>& weights, double u) {
  double total = 0;
  for (double w : weights) total += w;
  double mark = u * total;
  for (std::size_t i = 0; i < learnt.size(); ++i) {
    if (mark < weights[i]) return static_cast<std::uint8_t>(learnt[i]);
    mark -= weights[i];
  }
  return learnt.empty() ? 0 : static_cast<std::uint8_t>(learnt.back());
}

}  // namespace kl
