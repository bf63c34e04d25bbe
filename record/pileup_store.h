// SPDX-License-Identifier: GPL-3.0-or-later
// PILEUP's part of the practice record: every run with its checked log, every
// QSO of it as the learner logged it and as the station really sent it, and
// the best runs, the rate by day and the calls busted most that the progress
// window shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kl {

// The record's tables for the pileup, one step of the record's schema.
extern const char* const kPileupTablesSql;
extern const char* const kPileupTables[2];

struct PileupRunRow {
  long long id = 0;           // given by the record when the run is added
  std::string startedAt;      // local time "YYYY-MM-DD HH:MM:SS"
  int language = 1;           // 1 ENGLISH (the world's calls), 2 JAPANESE (JA calls, domestic exchanges)
  std::string ownCall;        // the learner's call, ASCII
  int callers = 0;            // the most stations calling at once, as set
  int plannedSeconds = 0;     // [s] the run's length as set
  int ranSeconds = 0;         // [s] shorter when Esc ended it
  int speedLpm = 0;           // [letters/min] the learner's own speed
  bool underConditions = false;
  int logged = 0;             // QSOs in the learner's log
  int right = 0, bustedCall = 0, bustedExchange = 0, notInLog = 0, duplicates = 0;
  double ratePerHour = 0;     // right QSOs an hour of the run
};

struct PileupQsoRow {
  long long runId = 0;
  int position = 0;           // 1 the run's first QSO logged
  std::string loggedAt;       // local time "YYYY-MM-DD HH:MM:SS"
  int atSeconds = 0;          // [s] from the run's start
  std::string call, exchange;             // as the learner logged them (ASCII, a to z folded)
  std::string stationCall, stationExchange;  // what that station really sent; "" none matched
  std::string verdict;        // "right", "busted call", "busted exchange", "not in log", "duplicate"
  int repeats = 0;            // AGN? asked of it
};

// Each throws RecordFailure.
long long addPileupRun(sqlite3* db, const PileupRunRow& run);
void addPileupQso(sqlite3* db, const PileupQsoRow& qso);

// The newest run of `language`, for the call and settings the next one starts from.
std::optional<PileupRunRow> lastPileupRun(sqlite3* db, int language);

// The best runs of `language`, most right QSOs an hour first (the newer of two equal).
std::vector<PileupRunRow> bestPileupRuns(sqlite3* db, int language, int most);

// A day of `language`'s runs (those that logged a QSO).
struct PileupDay {
  std::string day;            // local date "YYYY-MM-DD"
  int runs = 0;
  int right = 0;              // right QSOs of all its runs
  int ranSeconds = 0;         // [s] all its runs together
  double bestRatePerHour = 0; // the best run's
  double ratePerHour = 0;     // right QSOs an hour of all its runs together
};
// Oldest first.
std::vector<PileupDay> pileupDays(sqlite3* db, int language);

// A station whose call the learner logged wrong.
struct BustedCall {
  std::string call;           // as the station sent it
  int logged = 0;             // QSOs logged with it, right or not
  int busted = 0;             // of those, logged with its call wrong
};
// Most busted first (then by the call).
std::vector<BustedCall> mostBustedCalls(sqlite3* db, int language, int most);

int pileupRunCount(sqlite3* db);

// The runs and the QSOs as CSV, UTF-8, CR LF, a header row each.
std::string pileupRunsCsv(sqlite3* db);
std::string pileupQsosCsv(sqlite3* db);

}  // namespace kl
