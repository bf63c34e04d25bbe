// SPDX-License-Identifier: GPL-3.0-or-later
// The course's place in the practice record: per language the characters
// learnt with the day each was added, the gate the learner has set, and the
// copy blocks written down.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kl {

struct StoredCharacter {
  int position = 0;            // 0 the first of the order
  std::uint8_t character = 0;  // CP932 byte
  std::string addedOn;         // "YYYY-MM-DD"
};

struct StoredGate {
  int accuracyPercent = 0;   // [%]
  int reactionLimitMs = 0;   // [ms]
};

struct StoredCourse {
  std::vector<StoredCharacter> learnt;  // by position
  std::optional<StoredGate> gate;       // empty: never changed, the defaults hold
};

struct CopyBlockRow {
  std::string copiedAt;  // "YYYY-MM-DD HH:MM:SS"
  int language = 1;
  int tempo = 0;
  std::string sent, copied;  // CP932
  int right = 0, dropped = 0, added = 0, swapped = 0;
};

// Each throws RecordFailure.
StoredCourse readCourse(sqlite3* db, int language);
void addCourseCharacter(sqlite3* db, int language, const StoredCharacter& character);
void writeCourseGate(sqlite3* db, int language, const StoredGate& gate);
void addCopyBlock(sqlite3* db, const CopyBlockRow& block);
int copyBlockCount(sqlite3* db);

// The last `most` answers of `language`, oldest first: expected, typed,
// right and the reaction [ms] if known.
struct RecentAnswer {
  std::uint8_t expected = 0, typed = 0;
  bool right = false;
  std::optional<int> reactionMs;
};
std::vector<RecentAnswer> recentAnswers(sqlite3* db, int language, int most);

}  // namespace kl
