// SPDX-License-Identifier: GPL-3.0-or-later
// One judged answer of the typing lesson, as the record keeps it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kl {

struct Answer {
  std::string answeredAt;          // local time "YYYY-MM-DD HH:MM:SS"
  int language = 1;                // 1 ENGLISH, 2 JAPANESE
  int tempo = 0;                   // the tempo the question sounded at
  std::uint8_t expected = 0;       // CP932 byte of the character asked
  std::uint8_t typed = 0;          // CP932 byte of the key as judged (a..z folded to A..Z)
  bool right = false;
  int replays = 0;                 // "*" replays of the question before the answer
  std::optional<int> reactionMs;   // [ms] from the end of the last mark at the speaker to the key; unknown if empty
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
