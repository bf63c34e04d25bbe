// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/pileup_store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

#include "record/csv_export.h"
#include "record/record_db.h"

namespace kl {

const char* const kPileupTablesSql =
    "CREATE TABLE pileup_runs ("
    "  id INTEGER PRIMARY KEY,"
    "  started_at TEXT NOT NULL,"                              // local time 'YYYY-MM-DD HH:MM:SS'
    "  language INTEGER NOT NULL CHECK (language IN (1, 2)),"  // 1 the world's calls, 2 JA calls
    "  own_call TEXT NOT NULL,"                                // the learner's call, ASCII
    "  callers INTEGER NOT NULL CHECK (callers >= 0),"         // the most calling at once, as set
    "  planned_seconds INTEGER NOT NULL CHECK (planned_seconds >= 0),"  // [s] as set
    "  ran_seconds INTEGER NOT NULL CHECK (ran_seconds >= 0),"          // [s] shorter when Esc ended it
    "  speed_lpm INTEGER NOT NULL,"                            // [letters/min] the learner's own
    "  under_conditions INTEGER NOT NULL CHECK (under_conditions IN (0, 1)),"
    "  logged INTEGER NOT NULL CHECK (logged >= 0),"           // QSOs in the learner's log
    "  qsos_right INTEGER NOT NULL CHECK (qsos_right >= 0),"
    "  busted_call INTEGER NOT NULL CHECK (busted_call >= 0),"
    "  busted_exchange INTEGER NOT NULL CHECK (busted_exchange >= 0),"
    "  not_in_log INTEGER NOT NULL CHECK (not_in_log >= 0),"
    "  duplicates INTEGER NOT NULL CHECK (duplicates >= 0),"
    "  rate_per_hour REAL NOT NULL CHECK (rate_per_hour >= 0)"  // right QSOs an hour of the run
    ");"
    "CREATE TABLE pileup_qsos ("
    "  id INTEGER PRIMARY KEY,"
    "  run_id INTEGER NOT NULL REFERENCES pileup_runs (id),"
    "  position INTEGER NOT NULL CHECK (position >= 1),"       // 1 the run's first QSO logged
    "  logged_at TEXT NOT NULL,"                               // local time 'YYYY-MM-DD HH:MM:SS'
    "  at_seconds INTEGER NOT NULL CHECK (at_seconds >= 0),"   // [s] from the run's start
    "  call BLOB NOT NULL,"                                    // as typed, a to z folded
    "  exchange BLOB NOT NULL,"                                // as typed
    "  station_call TEXT NOT NULL,"                            // what the station really sent; '' none matched
    "  station_exchange TEXT NOT NULL,"
    "  verdict TEXT NOT NULL CHECK (verdict IN"
    "    ('right', 'busted call', 'busted exchange', 'not in log', 'duplicate')),"
    "  repeats INTEGER NOT NULL CHECK (repeats >= 0)"          // AGN? asked of it
    ");"
    // The best runs of a language by rate, and its days, each from an index
    // that holds what it reads; the calls busted most from the busted QSOs
    // alone, then each of those stations' QSOs.
    "CREATE INDEX pileup_runs_by_rate ON pileup_runs (language, rate_per_hour, id);"
    "CREATE INDEX pileup_runs_by_day"
    "  ON pileup_runs (language, started_at, logged, qsos_right, ran_seconds, rate_per_hour);"
    "CREATE INDEX pileup_qsos_by_verdict ON pileup_qsos (verdict, station_call, run_id);"
    "CREATE INDEX pileup_qsos_by_station ON pileup_qsos (station_call, run_id);";

const char* const kPileupTables[2] = {"pileup_runs", "pileup_qsos"};

namespace {

struct Statement {
  sqlite3* db;
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* d, const std::string& sql, const char* what) : db(d) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) failRecord(db, what);
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void text(int at, const std::string& s) { sqlite3_bind_text(stmt, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
  void bytes(int at, const std::string& s) { sqlite3_bind_blob(stmt, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
  void number(int at, long long n) { sqlite3_bind_int64(stmt, at, n); }
  void real(int at, double x) { sqlite3_bind_double(stmt, at, x); }
  // SQLITE_ROW or SQLITE_DONE; anything else throws.
  int step(const char* what) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) failRecord(db, what);
    return rc;
  }
  bool row() { return step("cannot be read") == SQLITE_ROW; }
  void done() {
    if (step("cannot be written") != SQLITE_DONE) failRecord(db, "cannot be written");
  }
  int integer(int column) const { return sqlite3_column_int(stmt, column); }
  double decimal(int column) const { return sqlite3_column_double(stmt, column); }
  std::string string(int column) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
  }
};

constexpr const char* kRunColumns =
    "id, started_at, language, own_call, callers, planned_seconds, ran_seconds, speed_lpm, under_conditions,"
    " logged, qsos_right, busted_call, busted_exchange, not_in_log, duplicates, rate_per_hour";

PileupRunRow runOf(const Statement& s) {
  PileupRunRow r;
  r.id = sqlite3_column_int64(s.stmt, 0);
  r.startedAt = s.string(1);
  r.language = s.integer(2);
  r.ownCall = s.string(3);
  r.callers = s.integer(4);
  r.plannedSeconds = s.integer(5);
  r.ranSeconds = s.integer(6);
  r.speedLpm = s.integer(7);
  r.underConditions = s.integer(8) != 0;
  r.logged = s.integer(9);
  r.right = s.integer(10);
  r.bustedCall = s.integer(11);
  r.bustedExchange = s.integer(12);
  r.notInLog = s.integer(13);
  r.duplicates = s.integer(14);
  r.ratePerHour = s.decimal(15);
  return r;
}

// Calls and exchanges are ASCII: a byte outside it (a file written by
// another program) is shown as "?".
std::string ascii(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) > 0x7E) c = '?';
  return s;
}

const char* languageName(int language) { return language == 2 ? "JAPANESE" : "ENGLISH"; }

std::string oneDecimal(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", x);
  return text;
}

}  // namespace

long long addPileupRun(sqlite3* db, const PileupRunRow& run) {
  Statement s(db,
              "INSERT INTO pileup_runs (started_at, language, own_call, callers, planned_seconds, ran_seconds,"
              " speed_lpm, under_conditions, logged, qsos_right, busted_call, busted_exchange, not_in_log, duplicates,"
              " rate_per_hour) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              "cannot be written");
  s.text(1, run.startedAt);
  s.number(2, run.language);
  s.text(3, run.ownCall);
  s.number(4, run.callers);
  s.number(5, run.plannedSeconds);
  s.number(6, run.ranSeconds);
  s.number(7, run.speedLpm);
  s.number(8, run.underConditions ? 1 : 0);
  s.number(9, run.logged);
  s.number(10, run.right);
  s.number(11, run.bustedCall);
  s.number(12, run.bustedExchange);
  s.number(13, run.notInLog);
  s.number(14, run.duplicates);
  // A run that lasted no time has no rate: SQLite would take NaN for NULL
  // and refuse the run, and infinity would rank first for ever.
  s.real(15, std::isfinite(run.ratePerHour) ? run.ratePerHour : 0);
  s.done();
  return sqlite3_last_insert_rowid(db);
}

void addPileupQso(sqlite3* db, const PileupQsoRow& q) {
  Statement s(db,
              "INSERT INTO pileup_qsos (run_id, position, logged_at, at_seconds, call, exchange, station_call,"
              " station_exchange, verdict, repeats) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              "cannot be written");
  s.number(1, q.runId);
  s.number(2, q.position);
  s.text(3, q.loggedAt);
  s.number(4, q.atSeconds);
  s.bytes(5, q.call);
  s.bytes(6, q.exchange);
  s.text(7, q.stationCall);
  s.text(8, q.stationExchange);
  s.text(9, q.verdict);
  s.number(10, q.repeats);
  s.done();
}

std::optional<PileupRunRow> lastPileupRun(sqlite3* db, int language) {
  Statement s(db, std::string("SELECT ") + kRunColumns + " FROM pileup_runs WHERE language = ? ORDER BY id DESC LIMIT 1",
              "cannot be read");
  s.number(1, language);
  if (!s.row()) return std::nullopt;
  return runOf(s);
}

std::vector<PileupRunRow> bestPileupRuns(sqlite3* db, int language, int most) {
  // A run left before its first QSO was logged is no run to rank.
  Statement s(db,
              std::string("SELECT ") + kRunColumns +
                  " FROM pileup_runs WHERE language = ? AND logged > 0 ORDER BY rate_per_hour DESC, id DESC LIMIT ?",
              "cannot be read");
  s.number(1, language);
  s.number(2, most);
  std::vector<PileupRunRow> runs;
  while (s.row()) runs.push_back(runOf(s));
  return runs;
}

std::vector<PileupDay> pileupDays(sqlite3* db, int language) {
  Statement s(db,
              "SELECT substr(started_at, 1, 10) AS day, count(*), sum(qsos_right), sum(ran_seconds), max(rate_per_hour)"
              " FROM pileup_runs WHERE language = ? AND logged > 0 GROUP BY day ORDER BY day",
              "cannot be read");
  s.number(1, language);
  std::vector<PileupDay> days;
  while (s.row()) {
    PileupDay d{s.string(0), s.integer(1), s.integer(2), s.integer(3), s.decimal(4), 0};
    d.ratePerHour = d.ranSeconds > 0 ? d.right * 3600.0 / d.ranSeconds : 0;
    days.push_back(d);
  }
  return days;
}

std::vector<BustedCall> mostBustedCalls(sqlite3* db, int language, int most) {
  // Only the busted QSOs are summed by station; the few stations kept are
  // then counted over all their QSOs.
  Statement s(db,
              "WITH busted AS (SELECT q.station_call AS call, count(*) AS times FROM pileup_qsos q"
              "  JOIN pileup_runs r ON r.id = q.run_id"
              "  WHERE q.verdict = 'busted call' AND r.language = ?1 AND q.station_call <> ''"
              "  GROUP BY q.station_call ORDER BY times DESC, q.station_call LIMIT ?2)"
              " SELECT call, (SELECT count(*) FROM pileup_qsos q JOIN pileup_runs r ON r.id = q.run_id"
              "  WHERE q.station_call = busted.call AND r.language = ?1), times"
              " FROM busted ORDER BY times DESC, call",
              "cannot be read");
  s.number(1, language);
  s.number(2, most);
  std::vector<BustedCall> calls;
  while (s.row()) calls.push_back({ascii(s.string(0)), s.integer(1), s.integer(2)});
  return calls;
}

int pileupRunCount(sqlite3* db) {
  Statement s(db, "SELECT count(*) FROM pileup_runs", "cannot be read");
  if (!s.row()) failRecord(db, "cannot be read");
  return s.integer(0);
}

std::string pileupRunsCsv(sqlite3* db) {
  std::string csv =
      "run,time,language,own_call,callers,planned_seconds,ran_seconds,speed_lpm,conditions,logged,right,"
      "busted_call,busted_exchange,not_in_log,duplicates,rate_per_hour\r\n";
  Statement s(db, std::string("SELECT ") + kRunColumns + " FROM pileup_runs ORDER BY id", "cannot be read");
  while (s.row()) {
    const PileupRunRow r = runOf(s);
    csv += std::to_string(r.id) + ',' + csvField(r.startedAt) + ',' + languageName(r.language) + ',' +
           csvField(ascii(r.ownCall)) + ',' + std::to_string(r.callers) + ',' + std::to_string(r.plannedSeconds) +
           ',' + std::to_string(r.ranSeconds) + ',' + std::to_string(r.speedLpm) + ',' +
           (r.underConditions ? "on" : "off") + ',' + std::to_string(r.logged) + ',' + std::to_string(r.right) + ',' +
           std::to_string(r.bustedCall) + ',' + std::to_string(r.bustedExchange) + ',' + std::to_string(r.notInLog) +
           ',' + std::to_string(r.duplicates) + ',' + oneDecimal(r.ratePerHour) + "\r\n";
  }
  return csv;
}

std::string pileupQsosCsv(sqlite3* db) {
  std::string csv =
      "run,position,time,at_seconds,call,exchange,station_call,station_exchange,verdict,repeats\r\n";
  Statement s(db,
              "SELECT run_id, position, logged_at, at_seconds, call, exchange, station_call, station_exchange, verdict,"
              " repeats FROM pileup_qsos ORDER BY id",
              "cannot be read");
  while (s.row())
    csv += std::to_string(sqlite3_column_int64(s.stmt, 0)) + ',' + std::to_string(s.integer(1)) + ',' +
           csvField(s.string(2)) + ',' + std::to_string(s.integer(3)) + ',' + csvField(ascii(s.string(4))) + ',' +
           csvField(ascii(s.string(5))) + ',' + csvField(ascii(s.string(6))) + ',' + csvField(ascii(s.string(7))) +
           ',' + csvField(s.string(8)) + ',' + std::to_string(s.integer(9)) + "\r\n";
  return csv;
}

}  // namespace kl
