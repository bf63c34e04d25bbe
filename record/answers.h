// SPDX-License-Identifier: GPL-3.0-or-later
// One judged answer of the typing lesson, as the record keeps it and as the
// course's rules read it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kl {

// What the course's rules read of an answer.
struct Outcome {
  std::uint8_t expected = 0;      // CP932 byte of the character asked
  std::uint8_t typed = 0;         // CP932 byte of the key as judged (a..z folded to A..Z)
  bool right = false;
  std::optional<int> reactionMs;  // [ms] from the end of the last mark at the speaker to the key; unknown if empty
};

// An answer as the record keeps it: the outcome, with when it was given,
// in which language, at which tempo and after how many replays.
struct Answer : Outcome {
  std::string answeredAt;          // local time "YYYY-MM-DD HH:MM:SS"
  int language = 1;                // 1 ENGLISH, 2 JAPANESE
  int tempo = 0;                   // the tempo the question sounded at
  int replays = 0;                 // "*" replays of the question before the answer
};

// Appends one answer in a transaction of its own. Throws RecordFailure.
void addAnswer(sqlite3* db, const Answer& answer);

// Appends the answers in one transaction: all of them or, on a failure,
// none. Throws RecordFailure.
void addAnswers(sqlite3* db, const std::vector<Answer>& answers);

// How many answers the record holds, of every language. Throws RecordFailure.
int answerCount(sqlite3* db);

// Every answer, oldest first. Throws RecordFailure.
void forEachAnswer(sqlite3* db, const std::function<void(const Answer&)>& visit);

}  // namespace kl
