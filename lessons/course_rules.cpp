// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/course_rules.h"

#include <algorithm>
#include <cmath>

#include "record/statistics.h"

namespace kl {
namespace {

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

int gateBarPercent(const GateRule& rule) { return rule.accuracyPercent - kGateMarginPercent; }

double wilsonLowerBound(int right, int answers, double z) {
  if (answers <= 0) return 0;
  const double n = answers, p = right / n, z2 = z * z;
  return (p + z2 / (2 * n) - z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n))) / (1 + z2 / n);
}

int newestRightNeeded(int answers, const GateRule& rule) {
  const double bar = gateBarPercent(rule) / 100.0;
  int right = 0;
  while (right <= answers && wilsonLowerBound(right, answers, kGateConfidenceZ) < bar) ++right;
  return right;
}

int olderRightNeeded(int answers, const GateRule& rule) { return (rule.accuracyPercent * answers + 99) / 100; }

GateFigures gateFigures(const std::string& learnt, const AnswerHistory& history, const GateRule& rule) {
  GateFigures f;
  if (learnt.empty()) return f;
  const std::size_t newest = learnt.size() - 1;
  std::vector<int> answers(learnt.size(), 0), right(learnt.size(), 0), right50(learnt.size(), 0);
  std::vector<int> newestReactions;
  std::size_t full = 0;  // characters with all the answers they are judged over
  for (auto it = history.rbegin(); it != history.rend() && (f.answers < kGateAnswers || full < learnt.size()); ++it) {
    const std::size_t at = learnt.find(static_cast<char>(it->expected));
    if (at == std::string::npos) continue;  // a character since dropped from the set, or of a cram
    if (f.answers < kGateAnswers) {
      ++f.answers;
      f.right += it->right;
    }
    const int most = at == newest ? kNewestAnswers : kOlderAnswers;
    if (answers[at] == most) continue;
    right[at] += it->right;
    if (++answers[at] == most) ++full;
    if (answers[at] == kCharacterAnswers) right50[at] = right[at];
    if (at == newest && it->right && it->reactionMs) newestReactions.push_back(*it->reactionMs);
  }
  f.newestAnswers = answers[newest];
  f.newestRight = right[newest];
  f.newestMedianMs = sortedMedian(std::move(newestReactions));
  for (std::size_t i = 0; i < newest; ++i) {
    // Over its last kCharacterAnswers, and over its last kOlderAnswers so
    // that a weak one is not let go in the moment a lucky run lifts its last 50.
    int n = std::min(answers[i], kCharacterAnswers), r = answers[i] >= kCharacterAnswers ? right50[i] : right[i];
    if (n == 0) continue;
    if (r >= olderRightNeeded(n, rule)) {
      if (answers[i] <= kCharacterAnswers || right[i] >= olderRightNeeded(answers[i], rule)) continue;
      n = answers[i], r = right[i];
    }
    // The weakest share first; of equal shares, the one learnt first.
    if (f.holding && r * f.holdingAnswers >= f.holdingRight * n) continue;
    f.holding = static_cast<std::uint8_t>(learnt[i]);
    f.holdingAnswers = n;
    f.holdingRight = r;
  }
  return f;
}

bool newestKnown(const GateFigures& f, const GateRule& rule) {
  return f.newestAnswers >= kNewestLeastAnswers && f.newestRight >= newestRightNeeded(f.newestAnswers, rule) &&
         f.newestMedianMs && *f.newestMedianMs < rule.reactionLimitMs;
}

bool gateHolds(const GateFigures& f, const GateRule& rule) {
  return f.answers >= kGateAnswers && shareAtLeast(f.right, f.answers, rule.accuracyPercent) && !f.holding &&
         newestKnown(f, rule);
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
  // The newest until it is known, and an older character that holds the
  // course, each weigh at least kNewestShare of all the others as they were.
  const GateFigures figures = gateFigures(learnt, history, rule);
  double total = 0;
  for (double w : weights) total += w;
  const std::vector<double> before = weights;
  auto raise = [&](std::size_t i) { weights[i] = std::max(before[i], kNewestShare * (total - before[i])); };
  if (n > 1 && !newestKnown(figures, rule)) raise(n - 1);
  if (figures.holding) raise(learnt.find(static_cast<char>(figures.holding)));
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
