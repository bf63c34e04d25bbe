// SPDX-License-Identifier: GPL-3.0-or-later
// The sending course's rules: which learnt characters can be sent, by each
// one's last sends, and how often "Key it back" asks each; and what a
// character sent as another says of the fist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/send_store.h"

struct sqlite3;

namespace kl {

// When a character counts as sendable. Both can be changed by the learner.
struct SendGateRule {
  int accuracyPercent = 90;    // [%] of its last sends decoded as meant
  int spreadLimitPercent = 25; // [%] the largest spread of one of its marks or gaps must be below it
};
inline constexpr int kSendsJudged = 20;  // a character's last sends that the gate reads
// What the learner may set the gate to [%].
inline constexpr int kLowestSendAccuracyPercent = 50, kLowestSpreadLimitPercent = 5, kHighestSpreadLimitPercent = 100;

// The gate of `language` the record keeps, or the defaults (also when
// there is no record, or it cannot be read now).
SendGateRule sendGateOf(sqlite3* db, int language);

struct SendFigures {
  int sends = 0;          // of the last kSendsJudged
  int right = 0;
  double spread = 0;      // the largest coefficient of variation of one mark's or gap's length over them
  bool sendable = false;
};

// The figures of one character from its sends, oldest first (only the last
// kSendsJudged count). The spread is taken over the sends decoded as meant,
// mark by mark and gap by gap, so that a wrong send is counted once, as wrong.
SendFigures sendFigures(const std::vector<SentCharacter>& sends, const SendGateRule& rule);

// How much more often than a sendable character each is asked in "Key it
// back": by its errors, its spread and how few sends it has had.
double sendWeight(const SendFigures& figures, const SendGateRule& rule);

// Why a character meant as `intended` (its pattern) was read as `decoded`
// (the pattern keyed, possibly of several characters, blanks between them),
// in a few words: "dit gap swallowed", "a dah too short" (CP932 ASCII).
std::string confusionCause(const std::string& intended, const std::string& decoded);

}  // namespace kl
