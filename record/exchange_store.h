// SPDX-License-Identifier: GPL-3.0-or-later
// EXCHANGE COPY's part of the practice record: every exchange sounded, as
// sent and as typed, judged field by field, with the run's settings, so
// that the judgement can be made again from the row and the next run can
// start from the last one's settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kl {

// The record's tables for the drill, one step of the record's schema.
extern const char* const kExchangeTablesSql;
extern const char* const kExchangeTables[1];

struct ExchangeAnswer {
  std::string answeredAt;    // local time "YYYY-MM-DD HH:MM:SS"
  std::string runStartedAt;  // local time the run began: the answers of one run share it
  int language = 1;          // 1 ENGLISH, 2 JAPANESE
  int position = 0;          // 1 the run's first exchange
  int planned = 0;           // exchanges the run was set to
  int kind = 1;              // the exchange's kind (ExchangeKind's value)
  std::string cut;           // the cut letters keyed, of "NTAE" ("NT": 9 as N, 0 as T)
  int speedLpm = 0;          // [letters/min] sounded at
  bool underConditions = false;
  bool callBefore = false;   // a caller's call sounded before it
  std::string caller;        // that call ("" none)
  std::string sent;          // the fields' full values, one blank between ("599 7")
  std::string keyed;         // as keyed ("5NN TT7")
  std::string typed;         // as typed, upper case
  int fieldsWrong = 0;       // fields wrong, missing or one too many
  bool right = false;        // every field right
  bool repeated = false;     // heard a second time
  std::optional<int> reactionMs;  // [ms] end of its last mark at the speaker to Enter; unknown if empty
};

// Appends one. Throws RecordFailure.
void addExchangeAnswer(sqlite3* db, const ExchangeAnswer& answer);
// Every one, oldest first. Throws RecordFailure.
std::vector<ExchangeAnswer> exchangeAnswers(sqlite3* db);
// The newest of `language`, for the settings the next run starts from.
// Throws RecordFailure.
std::optional<ExchangeAnswer> lastExchangeAnswer(sqlite3* db, int language);

}  // namespace kl
