// SPDX-License-Identifier: GPL-3.0-or-later
// The ICR drill's answers in the practice record, beside the answers table
// that holds them as every judged answer (so the course reads them too):
// here each is marked as the drill's, with its deadline and speed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kl {

struct IcrAnswer {
  int language = 1;               // 1 ENGLISH, 2 JAPANESE
  std::uint8_t expected = 0;      // CP932 byte asked
  std::uint8_t typed = 0;         // CP932 byte as judged
  bool right = false;
  std::optional<int> reactionMs;  // [ms] from the end of the last mark at the speaker; unknown if empty
  int deadlineMs = 0;             // [ms]
  int lettersPerMinute = 0;       // the speed it sounded at
  bool inTime = false;            // right within the deadline
  std::string answeredAt;         // local time "YYYY-MM-DD HH:MM:SS"; recordIcrAnswer fills it in
};

// Appends one in a transaction of its own. Throws RecordFailure.
void addIcrAnswer(sqlite3* db, const IcrAnswer& answer);
// Every one, oldest first. Throws RecordFailure.
std::vector<IcrAnswer> icrAnswers(sqlite3* db);

// Keeps the drill's answer in the lesson's record: at once, or, while
// another program holds the record, with the next one that can be written
// (in memory until then). Nothing when the record is off.
void recordIcrAnswer(IcrAnswer answer);
// For tests: forgets the answers not yet written.
void resetIcrStore();

}  // namespace kl
