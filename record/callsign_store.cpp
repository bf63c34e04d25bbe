// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/callsign_store.h"

#include <sqlite3.h>

#include "record/csv_export.h"
#include "record/record_db.h"

namespace kl {

const char* const kCallsignTablesSql =
    "CREATE TABLE callsign_runs ("
    "  id INTEGER PRIMARY KEY,"
    "  started_at TEXT NOT NULL,"                              // local time 'YYYY-MM-DD HH:MM:SS'
    "  language INTEGER NOT NULL CHECK (language IN (1, 2)),"  // 1 the world's calls, 2 Japanese calls
    "  calls_planned INTEGER NOT NULL,"
    "  calls_answered INTEGER NOT NULL,"
    "  start_lpm INTEGER NOT NULL,"                            // [letters/min]
    "  step_lpm INTEGER NOT NULL,"                             // [letters/min]
    "  top_lpm INTEGER NOT NULL,"                              // [letters/min] the fastest call sent
    "  score INTEGER NOT NULL,"
    "  under_conditions INTEGER NOT NULL CHECK (under_conditions IN (0, 1))"
    ");"
    "CREATE TABLE callsign_calls ("
    "  id INTEGER PRIMARY KEY,"
    "  run_id INTEGER NOT NULL REFERENCES callsign_runs (id),"
    "  position INTEGER NOT NULL,"                             // 1 the run's first call
    "  answered_at TEXT NOT NULL,"                             // local time 'YYYY-MM-DD HH:MM:SS'
    "  sent TEXT NOT NULL,"                                    // ASCII, as sounded
    "  typed BLOB NOT NULL,"                                   // as typed, a to z folded
    "  speed_lpm INTEGER NOT NULL,"                            // [letters/min] sent at
    "  errors INTEGER NOT NULL CHECK (errors >= 0),"           // fewest edits from sent to typed
    "  points INTEGER NOT NULL,"
    "  repeated INTEGER NOT NULL CHECK (repeated IN (0, 1)),"  // heard twice: half the points
    "  came_back INTEGER NOT NULL CHECK (came_back IN (0, 1)),"  // a call missed before, come back
    "  reaction_ms INTEGER"                                    // [ms] last mark's end to Enter; NULL unknown
    ");"
    "CREATE INDEX callsign_calls_by_call ON callsign_calls (sent, errors);";

const char* const kCallsignTables[2] = {"callsign_runs", "callsign_calls"};

namespace {

struct Statement {
  sqlite3* db;
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* d, const char* sql, const char* what) : db(d) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) failRecord(db, what);
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void text(int at, const std::string& s) { sqlite3_bind_text(stmt, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
  void bytes(int at, const std::string& s) { sqlite3_bind_blob(stmt, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
  void number(int at, long long n) { sqlite3_bind_int64(stmt, at, n); }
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
  std::string string(int column) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
  }
  std::optional<int> maybe(int column) const {
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
    return integer(column);
  }
};

constexpr const char* kRunColumns =
    "id, started_at, language, calls_planned, calls_answered, start_lpm, step_lpm, top_lpm, score, under_conditions";

CallsignRunRow runOf(const Statement& s) {
  CallsignRunRow r;
  r.id = sqlite3_column_int64(s.stmt, 0);
  r.startedAt = s.string(1);
  r.language = s.integer(2);
  r.callsPlanned = s.integer(3);
  r.callsAnswered = s.integer(4);
  r.startLpm = s.integer(5);
  r.stepLpm = s.integer(6);
  r.topLpm = s.integer(7);
  r.score = s.integer(8);
  r.underConditions = s.integer(9) != 0;
  return r;
}

}  // namespace

long long addCallsignRun(sqlite3* db, const CallsignRunRow& run) {
  Statement s(db,
              "INSERT INTO callsign_runs (started_at, language, calls_planned, calls_answered, start_lpm, step_lpm,"
              " top_lpm, score, under_conditions) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
              "cannot be written");
  s.text(1, run.startedAt);
  s.number(2, run.language);
  s.number(3, run.callsPlanned);
  s.number(4, run.callsAnswered);
  s.number(5, run.startLpm);
  s.number(6, run.stepLpm);
  s.number(7, run.topLpm);
  s.number(8, run.score);
  s.number(9, run.underConditions ? 1 : 0);
  s.done();
  return sqlite3_last_insert_rowid(db);
}

void updateCallsignRun(sqlite3* db, const CallsignRunRow& run) {
  Statement s(db, "UPDATE callsign_runs SET calls_answered = ?, top_lpm = ?, score = ? WHERE id = ?",
              "cannot be written");
  s.number(1, run.callsAnswered);
  s.number(2, run.topLpm);
  s.number(3, run.score);
  s.number(4, run.id);
  s.done();
}

void addCallsignCall(sqlite3* db, const CallsignCallRow& c) {
  Statement s(db,
              "INSERT INTO callsign_calls (run_id, position, answered_at, sent, typed, speed_lpm, errors, points,"
              " repeated, came_back, reaction_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              "cannot be written");
  s.number(1, c.runId);
  s.number(2, c.position);
  s.text(3, c.answeredAt);
  s.text(4, c.sent);
  s.bytes(5, c.typed);
  s.number(6, c.speedLpm);
  s.number(7, c.errors);
  s.number(8, c.points);
  s.number(9, c.repeated ? 1 : 0);
  s.number(10, c.returning ? 1 : 0);
  if (c.reactionMs) s.number(11, *c.reactionMs);
  s.done();
}

std::optional<CallsignRunRow> lastCallsignRun(sqlite3* db, int language) {
  Statement s(db, (std::string("SELECT ") + kRunColumns + " FROM callsign_runs WHERE language = ? ORDER BY id DESC LIMIT 1").c_str(),
              "cannot be read");
  s.number(1, language);
  if (!s.row()) return std::nullopt;
  return runOf(s);
}

std::vector<std::string> callsToComeBack(sqlite3* db, int language) {
  // Per call its last miss, and the right copies after it.
  Statement s(db,
              "SELECT sent FROM ("
              "  SELECT c.sent AS sent, MAX(CASE WHEN c.errors > 0 THEN c.id END) AS last_miss"
              "  FROM callsign_calls c JOIN callsign_runs r ON r.id = c.run_id"
              "  WHERE r.language = ?1 GROUP BY c.sent"
              ") m WHERE last_miss IS NOT NULL AND ("
              "  SELECT count(*) FROM callsign_calls d JOIN callsign_runs q ON q.id = d.run_id"
              "  WHERE q.language = ?1 AND d.sent = m.sent AND d.errors = 0 AND d.id > m.last_miss"
              ") < 2 ORDER BY last_miss",
              "cannot be read");
  s.number(1, language);
  std::vector<std::string> calls;
  while (s.row()) calls.push_back(s.string(0));
  return calls;
}

std::vector<CallsignRunRow> bestCallsignRuns(sqlite3* db, int language, int most) {
  Statement s(db,
              (std::string("SELECT ") + kRunColumns +
               ", (SELECT count(*) FROM callsign_calls c WHERE c.run_id = callsign_runs.id AND c.errors = 0)"
               " FROM callsign_runs WHERE language = ? AND calls_answered > 0 ORDER BY score DESC, id DESC LIMIT ?")
                  .c_str(),
              "cannot be read");
  s.number(1, language);
  s.number(2, most);
  std::vector<CallsignRunRow> runs;
  while (s.row()) {
    runs.push_back(runOf(s));
    runs.back().callsRight = s.integer(10);
  }
  return runs;
}

std::vector<CallsignDay> callsignDays(sqlite3* db, int language) {
  Statement s(db,
              "SELECT substr(r.started_at, 1, 10) AS day, count(DISTINCT r.id),"
              " coalesce(max(CASE WHEN c.errors = 0 THEN c.speed_lpm END), 0), max(r.score)"
              " FROM callsign_runs r JOIN callsign_calls c ON c.run_id = r.id"
              " WHERE r.language = ? GROUP BY day ORDER BY day",
              "cannot be read");
  s.number(1, language);
  std::vector<CallsignDay> days;
  while (s.row()) days.push_back({s.string(0), s.integer(1), s.integer(2), s.integer(3)});
  return days;
}

std::vector<MissedCall> mostMissedCalls(sqlite3* db, int language, int most) {
  Statement s(db,
              "SELECT c.sent, count(*), sum(c.errors > 0) AS missed FROM callsign_calls c"
              " JOIN callsign_runs r ON r.id = c.run_id WHERE r.language = ?"
              " GROUP BY c.sent HAVING missed > 0 ORDER BY missed DESC, c.sent LIMIT ?",
              "cannot be read");
  s.number(1, language);
  s.number(2, most);
  std::vector<MissedCall> calls;
  while (s.row()) calls.push_back({s.string(0), s.integer(1), s.integer(2)});
  return calls;
}

int callsignRunCount(sqlite3* db) {
  Statement s(db, "SELECT count(*) FROM callsign_runs", "cannot be read");
  if (!s.row()) failRecord(db, "cannot be read");
  return s.integer(0);
}

namespace {

const char* languageName(int language) { return language == 2 ? "JAPANESE" : "ENGLISH"; }

}  // namespace

std::string callsignRunsCsv(sqlite3* db) {
  std::string csv = "run,time,language,calls_planned,calls_answered,start_lpm,step_lpm,top_lpm,score,conditions\r\n";
  Statement s(db, (std::string("SELECT ") + kRunColumns + " FROM callsign_runs ORDER BY id").c_str(), "cannot be read");
  while (s.row()) {
    const CallsignRunRow r = runOf(s);
    csv += std::to_string(r.id) + ',' + csvField(r.startedAt) + ',' + languageName(r.language) + ',' +
           std::to_string(r.callsPlanned) + ',' + std::to_string(r.callsAnswered) + ',' + std::to_string(r.startLpm) +
           ',' + std::to_string(r.stepLpm) + ',' + std::to_string(r.topLpm) + ',' + std::to_string(r.score) + ',' +
           (r.underConditions ? "on" : "off") + "\r\n";
  }
  return csv;
}

std::string callsignCallsCsv(sqlite3* db) {
  std::string csv = "run,position,time,sent,typed,speed_lpm,errors,points,repeated,returning,reaction_ms\r\n";
  Statement s(db,
              "SELECT run_id, position, answered_at, sent, typed, speed_lpm, errors, points, repeated, came_back,"
              " reaction_ms FROM callsign_calls ORDER BY id",
              "cannot be read");
  while (s.row()) {
    // Calls and their copies are ASCII: a byte outside it is shown as "?".
    std::string typed = s.string(4);
    for (char& c : typed)
      if (static_cast<unsigned char>(c) > 0x7E) c = '?';
    csv += std::to_string(sqlite3_column_int64(s.stmt, 0)) + ',' + std::to_string(s.integer(1)) + ',' +
           csvField(s.string(2)) + ',' + csvField(s.string(3)) + ',' + csvField(typed) + ',' +
           std::to_string(s.integer(5)) + ',' + std::to_string(s.integer(6)) + ',' + std::to_string(s.integer(7)) +
           ',' + (s.integer(8) ? "yes" : "no") + ',' + (s.integer(9) ? "yes" : "no") + ',';
    if (const std::optional<int> ms = s.maybe(10)) csv += std::to_string(*ms);
    csv += "\r\n";
  }
  return csv;
}

}  // namespace kl
