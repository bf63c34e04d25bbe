// SPDX-License-Identifier: GPL-3.0-or-later
// The course's rules over the learner's own answers: which learnt character
// to ask next, and when the next character may be added. Pure functions of
// the answers given; the lesson and the tests feed them the same way. The
// rules are explained, with a worked example, in docs/COURSE.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "record/answers.h"
#include "record/course_store.h"

namespace kl {

// The answers of one language, oldest first; only the newest
// kHistoryAnswers are kept, which is more than any rule looks back.
using AnswerHistory = std::deque<Outcome>;
constexpr std::size_t kHistoryAnswers = 2000;

// Appends an answer, dropping the oldest beyond kHistoryAnswers.
void remember(AnswerHistory& history, const Outcome& outcome);

// What the learner may set the gate to.
constexpr int kLowestGateAccuracyPercent = 50;  // [%]; the highest is 100
constexpr int kLowestReactionLimitMs = 200;     // [ms]
constexpr int kHighestReactionLimitMs = 5000;   // [ms]
constexpr int kGateAnswers = 100;        // answers of the learnt set, at least the rule's share of them right
constexpr int kNewestAnswers = 100;      // the newest's answers its accuracy is taken over
constexpr int kNewestLeastAnswers = 50;  // and the fewest it must have
constexpr int kOlderAnswers = 100;       // an older character is checked over these too, besides kCharacterAnswers
// The gate's bar lies this far below the accuracy set: a character known at
// the accuracy set passes, one known ten points worse does not (the
// simulation in bench/gate_bench.cpp and docs/COURSE.md set both figures).
constexpr int kGateMarginPercent = 5;    // [percentage points]
constexpr double kGateConfidenceZ = 1.645;  // one-sided 95 % for the newest's lower bound

// What the gate looks at, for the rules, the course's display and the progress window.
struct GateFigures {
  int answers = 0, right = 0;              // over the last kGateAnswers of the learnt set
  int newestAnswers = 0, newestRight = 0;  // over the newest's last kNewestAnswers
  std::optional<int> newestMedianMs;       // [ms] of those right with a known reaction
  // The weakest older character below the accuracy set over its own last
  // kCharacterAnswers answers, or over its last kOlderAnswers (0: none),
  // with the answers and right ones of the window it fails; it holds the
  // course until it is known again.
  std::uint8_t holding = 0;
  int holdingAnswers = 0, holdingRight = 0;
};

// The accuracy the gate's tests compare with [%]: the one set less kGateMarginPercent.
int gateBarPercent(const GateRule& rule);

// The lower end of the Wilson score interval of `right` out of `answers` at
// `z` standard deviations (0 for no answers).
double wilsonLowerBound(int right, int answers, double z);

// The fewest right of the newest's `answers` whose lower bound reaches the
// bar (answers + 1 when none does).
int newestRightNeeded(int answers, const GateRule& rule);

// The fewest right of an older character's `answers` that keep it from
// holding the course: the share set, rounded up.
int olderRightNeeded(int answers, const GateRule& rule);

// `learnt` is the learnt set in the order it was learnt (CP932, newest last).
GateFigures gateFigures(const std::string& learnt, const AnswerHistory& history, const GateRule& rule);

// The newest character is known: at least kNewestLeastAnswers answers, as
// many right as newestRightNeeded asks (so that the bar is the lower bound
// of its accuracy), and a median reaction below the limit.
bool newestKnown(const GateFigures& figures, const GateRule& rule);

// The next character may be added: kGateAnswers answers of the learnt set
// with the rule's share right, no older character holding, the newest known.
bool gateHolds(const GateFigures& figures, const GateRule& rule);

// The weight of each learnt character as the next question, in the order of
// `learnt`. `previous` is the character asked last (0 for none): characters
// confused with it are pulled along.
std::vector<double> questionWeights(const std::string& learnt, const AnswerHistory& history, std::uint8_t previous,
                                    const GateRule& rule);

// The character of `learnt` that a uniform draw `u` in [0, 1) picks with the
// weights (the last when rounding leaves `u` past the total).
std::uint8_t pickByWeight(const std::string& learnt, const std::vector<double>& weights, double u);

// Constants of the weights, named in docs/COURSE.md.
constexpr int kCharacterAnswers = 50;     // a character's answers its error rate and reaction are taken over
constexpr int kLearnerReactions = 500;    // right answers the learner's own median reaction is taken over
constexpr double kFloorWeight = 0.05;     // every learnt character keeps at least this
constexpr double kSlowestFactor = 2.0;    // a slow character's weight is multiplied by at most this
constexpr double kFastestFactor = 0.5;    // a fast one's by at least this
constexpr int kReactionsForSpeed = 3;     // right answers with a known reaction before speed counts
constexpr double kNewestShare = 0.5;      // an unknown newest weighs at least this share of all the others
constexpr int kConfusionAnswers = 500;    // answers a confusion is looked for in
constexpr int kConfusionsCounted = 3;     // confusions beyond these pull no harder
constexpr double kConfusionPull = 1.0;    // each confusion with the last question adds this times the weight

}  // namespace kl
