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

#include "record/answers.h"

struct sqlite3;

namespace kl {

// The rows below are the course's own: it keeps its place in them in memory
// too, so that a new column is added in one place.

struct LearntCharacter {
  std::uint8_t character = 0;  // CP932 byte
  std::string addedOn;         // local date "YYYY-MM-DD"
};

struct StoredCharacter {
  int position = 0;  // 0 the first of the order
  LearntCharacter learnt;
};

// When the next character is added. Both figures can be changed by the learner.
struct GateRule {
  int accuracyPercent = 90;    // [%] the accuracy a character is to be known at
  int reactionLimitMs = 1000;  // [ms] the newest's median reaction must be below it
};

struct StoredCourse {
  std::vector<StoredCharacter> learnt;  // by position
  std::optional<GateRule> gate;         // empty: never changed, the defaults hold
};

// Counts of characters: the blanks between words are aligned like the
// rest but counted in none of them.
struct CopyScore {
  int sent = 0;     // characters sent
  int right = 0;    // sent and copied in place
  int dropped = 0;  // sent, missing from the copy
  int added = 0;    // in the copy, never sent
  int swapped = 0;  // a different character copied in the place of one sent
};

struct CopyBlockRow {
  std::string copiedAt;  // "YYYY-MM-DD HH:MM:SS"
  int language = 1;
  int tempo = 0;
  std::string sent, copied;  // CP932
  CopyScore score;           // all but its characters sent, which the block itself gives
};

// Each throws RecordFailure.
StoredCourse readCourse(sqlite3* db, int language);
void addCourseCharacter(sqlite3* db, int language, const StoredCharacter& character);
void writeCourseGate(sqlite3* db, int language, const GateRule& gate);
void addCopyBlock(sqlite3* db, const CopyBlockRow& block);
int copyBlockCount(sqlite3* db);

// The last `most` answers of `language`, oldest first: expected, typed,
// right and the reaction [ms] if known.
std::vector<Outcome> recentAnswers(sqlite3* db, int language, int most);

}  // namespace kl
