// SPDX-License-Identifier: GPL-3.0-or-later
// The callsign speed test's part of the practice record: every run with its
// score, every call of it as sent and typed, and what the progress window
// and the next run read back: the best runs, the speed reached by day, the
// calls missed most and those that are to come back.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kl {

// The record's tables for the test, one step of the record's schema.
extern const char* const kCallsignTablesSql;
extern const char* const kCallsignTables[2];

struct CallsignRunRow {
  long long id = 0;          // given by the record when the run is added
  std::string startedAt;     // local time "YYYY-MM-DD HH:MM:SS"
  int language = 1;          // 1 ENGLISH (the world's calls), 2 JAPANESE (Japanese calls)
  int callsPlanned = 0;      // the run's length as set
  int callsAnswered = 0;     // fewer when Esc ended it
  int startLpm = 0;          // [letters/min] the first call's speed
  int stepLpm = 0;           // [letters/min] up or down per call
  int topLpm = 0;            // [letters/min] the fastest call sent
  int score = 0;             // points of all its calls
  bool underConditions = false;
  int callsRight = 0;        // read by bestCallsignRuns only: its calls copied right
};

struct CallsignCallRow {
  long long runId = 0;
  int position = 0;          // 1 the run's first call
  std::string answeredAt;    // local time "YYYY-MM-DD HH:MM:SS"
  std::string sent, typed;   // ASCII as sent; as typed (a to z folded)
  int speedLpm = 0;          // [letters/min] it was sent at
  int errors = 0;            // fewest-edits count
  int points = 0;
  bool repeated = false;     // heard a second time (half the points)
  bool returning = false;    // one of the calls missed before, come back
  std::optional<int> reactionMs;  // [ms] end of its last mark at the speaker to Enter; unknown if empty
};

// Each throws RecordFailure.
// Adds the run (score and counts as they stand) and returns its id.
long long addCallsignRun(sqlite3* db, const CallsignRunRow& run);
// The run's counts, top speed and score as they stand now.
void updateCallsignRun(sqlite3* db, const CallsignRunRow& run);
void addCallsignCall(sqlite3* db, const CallsignCallRow& call);

// The newest run of `language`, for the settings the next one starts from.
std::optional<CallsignRunRow> lastCallsignRun(sqlite3* db, int language);

// The calls of `language` missed and not yet copied right twice since their
// last miss, the longest missed first.
std::vector<std::string> callsToComeBack(sqlite3* db, int language);

// The best runs of `language`, highest score first (the newer of two equal).
std::vector<CallsignRunRow> bestCallsignRuns(sqlite3* db, int language, int most);

struct CallsignDay {
  std::string day;  // local date "YYYY-MM-DD"
  int runs = 0;
  int topLpm = 0;   // [letters/min] the fastest call copied right that day; 0 none
  int bestScore = 0;
};
// Oldest first.
std::vector<CallsignDay> callsignDays(sqlite3* db, int language);

struct MissedCall {
  std::string call;
  int sent = 0, missed = 0;
};
// Most missed first (then by the call).
std::vector<MissedCall> mostMissedCalls(sqlite3* db, int language, int most);

int callsignRunCount(sqlite3* db);

// The runs and the calls as CSV, UTF-8, CR LF, a header row each.
std::string callsignRunsCsv(sqlite3* db);
std::string callsignCallsCsv(sqlite3* db);

}  // namespace kl
