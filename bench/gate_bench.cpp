// SPDX-License-Identifier: GPL-3.0-or-later
// How often the course's gate adds a character the learner knows at a given
// accuracy, within 200 of that character's answers: the simulation that sets
// the gate's figures (docs/COURSE.md, The gate).
//
// 1. The newest alone: K known, every answer to the newest M followed by two
//    right answers to K (the newest is about a third of the questions), the
//    gate asked after every answer, as the course asks it. The rule the
//    course had before (the newest's last 20 at 90 %) beside it.
// 2. In the course: K M U R E known at 97 %, S new at the accuracy given,
//    each question drawn by the course's own weights.
// 3. A weak older character: the same, with M known at only 84 % and S at
//    95 %: how often the gate still adds a character, and how much M is asked.
// 4. A long course: the first 20 characters known at 95 % (or 97 %), the 21st
//    new at 95 %: how much the older ones' own check slows the course.
//
//   keylark_bench_gate [trials]   (default 4000 for 1, a quarter of it for 2 to 4)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "lessons/course_order.h"
#include "lessons/course_rules.h"
#include "lessons/course_state.h"
#include "runtime/basic.h"

namespace {

constexpr int kMostNewestAnswers = 200;  // the answers of the newest a run is given
constexpr int kReactionMs = 400;         // [ms] every answer's reaction: the speed never decides here

kl::Outcome answered(std::uint8_t c, double accuracy) {
  const bool right = kl::rnd() < accuracy;
  return {c, right ? c : static_cast<std::uint8_t>('E'), right, kReactionMs};
}

// The rule the course had before, worked out on the same answers: the set's
// last 100 and the newest's last 20 at least 90 % right.
bool ruleBefore(const kl::AnswerHistory& h) {
  int answers = 0, right = 0, newest = 0, newestRight = 0;
  for (auto it = h.rbegin(); it != h.rend() && (answers < 100 || newest < 20); ++it) {
    if (answers < 100) ++answers, right += it->right;
    if (it->expected == 'M' && newest < 20) ++newest, newestRight += it->right;
  }
  return answers == 100 && right >= 90 && newest == 20 && newestRight >= 18;
}

struct Tally {
  int passed = 0, runs = 0;
  std::vector<int> at;  // the newest's answers when it passed
  void add(int answersAtPass) {
    ++runs;
    if (answersAtPass < 0) return;
    ++passed;
    at.push_back(answersAtPass);
  }
  void print(const char* what, double accuracy) {
    std::sort(at.begin(), at.end());
    std::printf("  %-26s %3.0f %%: passes %5.1f %% of %d runs", what, accuracy * 100, 100.0 * passed / runs, runs);
    if (!at.empty()) std::printf(", after a median of %d of its answers", at[at.size() / 2]);
    std::printf("\n");
  }
};

// Part 1: the number of the newest's answers at which `passes` first held, or -1.
int newestAlone(double accuracy, const std::function<bool(const kl::AnswerHistory&)>& passes) {
  kl::AnswerHistory h;
  for (int i = 0; i < 100; ++i) kl::remember(h, {'K', 'K', true, kReactionMs});
  for (int m = 1; m <= kMostNewestAnswers; ++m) {
    kl::remember(h, answered('M', accuracy));
    if (passes(h)) return m;
    for (int k = 0; k < 2; ++k) {
      kl::remember(h, {'K', 'K', true, kReactionMs});
      if (passes(h)) return m;
    }
  }
  return -1;
}

// Parts 2 to 4: the first characters of the order learnt, known at `older`,
// the next one new, known at `newest`; questions by the course's weights
// until the gate adds a character or the new one has had its answers.
// Returns the new one's answers at the pass, or -1; counts the questions
// asked of each character in `asked`.
int inTheCourse(const std::vector<double>& older, double newest, std::vector<int>& asked) {
  kl::resetCourse();
  const std::string learnt = kl::courseOrder(1).substr(0, older.size() + 1);
  kl::CourseLanguage& place = kl::courseOf(1);
  for (char c : learnt) place.learnt.push_back({static_cast<std::uint8_t>(c), "2026-12-01"});
  auto accuracyOf = [&](std::uint8_t c) {
    const std::size_t at = learnt.find(static_cast<char>(c));
    return at + 1 == learnt.size() ? newest : older[at];
  };
  for (int i = 0; i < kl::kCharacterAnswers; ++i)
    for (std::size_t c = 0; c + 1 < learnt.size(); ++c)
      kl::remember(place.history, answered(static_cast<std::uint8_t>(learnt[c]), accuracyOf(learnt[c])));
  int newestAnswers = 0;
  while (newestAnswers < kMostNewestAnswers) {
    const std::uint8_t c = kl::nextQuestion(1);
    ++asked[learnt.find(static_cast<char>(c))];
    newestAnswers += c == static_cast<std::uint8_t>(learnt.back());
    if (kl::courseAnswered(1, answered(c, accuracyOf(c)), "2026-12-02")) return newestAnswers;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4000;
  const std::vector<double> accuracies = {0.70, 0.80, 0.85, 0.90, 0.95};
  const kl::GateRule rule;
  std::printf("gate: %d %% set, bar %d %%, the newest's last %d answers (at least %d), z = %.3f; "
              "%d of the newest's answers a run\n",
              rule.accuracyPercent, kl::gateBarPercent(rule), kl::kNewestAnswers, kl::kNewestLeastAnswers,
              kl::kGateConfidenceZ, kMostNewestAnswers);
  std::printf("right answers the newest needs:");
  for (int n : {50, 60, 70, 80, 90, 100}) std::printf(" %d of %d", kl::newestRightNeeded(n, rule), n);
  std::printf("\n\n1. the newest alone\n");
  kl::seedRandom(20270103);
  for (double p : accuracies) {
    Tally now, before;
    for (int t = 0; t < trials; ++t)
      now.add(newestAlone(p, [&rule](const kl::AnswerHistory& h) {
        return kl::gateHolds(kl::gateFigures("KM", h, rule), rule);
      }));
    for (int t = 0; t < trials; ++t) before.add(newestAlone(p, ruleBefore));
    now.print("this gate", p);
    before.print("the rule before", p);
  }

  const int courseTrials = std::max(1, trials / 4);
  std::printf("\n2. in the course: K M U R E known at 97 %%, S new\n");
  for (double p : accuracies) {
    Tally t;
    std::vector<int> asked(6, 0);
    for (int i = 0; i < courseTrials; ++i) t.add(inTheCourse({0.97, 0.97, 0.97, 0.97, 0.97}, p, asked));
    t.print("S known at", p);
  }
  std::printf("\n3. a weak older character: M known at 84 %%, K U R E at 97 %%, S new\n");
  for (double p : {0.95, 1.0}) {
    Tally t;
    std::vector<int> asked(6, 0);
    for (int i = 0; i < courseTrials; ++i) t.add(inTheCourse({0.97, 0.84, 0.97, 0.97, 0.97}, p, asked));
    t.print("S known at", p);
    int all = 0;
    for (int a : asked) all += a;
    std::printf("  %31s questions: K %.0f %%, M %.0f %%, S %.0f %%\n", "", 100.0 * asked[0] / all,
                100.0 * asked[1] / all, 100.0 * asked[5] / all);
  }
  std::printf("\n4. a long course: the first 20 known alike, the 21st new at 95 %%\n");
  for (double p : {0.93, 0.95, 0.97}) {
    Tally t;
    std::vector<int> asked(21, 0);
    for (int i = 0; i < courseTrials; ++i) t.add(inTheCourse(std::vector<double>(20, p), 0.95, asked));
    t.print("the first 20 known at", p);
  }
  return 0;
}
