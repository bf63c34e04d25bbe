// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/qso_store.h"

#include <sqlite3.h>

#include "record/record_db.h"

namespace kl {

const char* const kQsoTablesSql =
    "CREATE TABLE qso_copies ("
    "  id INTEGER PRIMARY KEY,"
    "  copied_at TEXT NOT NULL,"                               // local time 'YYYY-MM-DD HH:MM:SS'
    "  language INTEGER NOT NULL CHECK (language IN (1, 2)),"
    "  sent BLOB NOT NULL,"                                    // CP932, the whole QSO as sounded
    "  speed_lpm INTEGER NOT NULL,"                            // [letters/min] the characters
    "  effective_lpm INTEGER NOT NULL,"                        // [letters/min] overall; 0 off
    "  under_conditions INTEGER NOT NULL CHECK (under_conditions IN (0, 1)),"
    "  repeats INTEGER NOT NULL CHECK (repeats >= 0),"         // sounded again this often
    "  questions_planned INTEGER NOT NULL"                     // asked for; fewer answered when left early
    ");"
    "CREATE TABLE qso_answers ("
    "  qso_id INTEGER NOT NULL REFERENCES qso_copies (id),"
    "  position INTEGER NOT NULL CHECK (position >= 1),"       // 1 the first asked
    "  fact TEXT NOT NULL,"                                    // 'name', 'qth', 'rst', ...
    "  question BLOB NOT NULL,"                                // CP932, as asked
    "  expected BLOB NOT NULL,"                                // CP932, as sent
    "  typed BLOB NOT NULL,"                                   // CP932, as judged
    "  right INTEGER NOT NULL CHECK (right IN (0, 1)),"
    "  PRIMARY KEY (qso_id, position)"
    ");";
const char* const kQsoTables[2] = {"qso_copies", "qso_answers"};

namespace {

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

void prepare(sqlite3* db, Statement& s, const char* sql, const char* what) {
  if (sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr) != SQLITE_OK) failRecord(db, what);
}

void bindBytes(sqlite3_stmt* stmt, int at, const std::string& bytes) {
  sqlite3_bind_blob(stmt, at, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

std::string bytesColumn(sqlite3_stmt* stmt, int column) {
  const void* bytes = sqlite3_column_blob(stmt, column);
  return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
               : std::string();
}

}  // namespace

void addQsoCopy(sqlite3* db, const QsoCopyRow& c) {
  Statement s;
  prepare(db, s,
          "INSERT INTO qso_copies (copied_at, language, sent, speed_lpm, effective_lpm, under_conditions, repeats,"
          " questions_planned) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          "cannot be written");
  sqlite3_bind_text(s.stmt, 1, c.copiedAt.data(), static_cast<int>(c.copiedAt.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s.stmt, 2, c.language);
  bindBytes(s.stmt, 3, c.sent);
  sqlite3_bind_int(s.stmt, 4, c.speedLpm);
  sqlite3_bind_int(s.stmt, 5, c.effectiveLpm);
  sqlite3_bind_int(s.stmt, 6, c.underConditions ? 1 : 0);
  sqlite3_bind_int(s.stmt, 7, c.repeats);
  sqlite3_bind_int(s.stmt, 8, c.questionsPlanned);
  if (sqlite3_step(s.stmt) != SQLITE_DONE) failRecord(db, "cannot be written");
  const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
  Statement a;
  prepare(db, a,
          "INSERT INTO qso_answers (qso_id, position, fact, question, expected, typed, right)"
          " VALUES (?, ?, ?, ?, ?, ?, ?)",
          "cannot be written");
  int position = 0;
  for (const QsoAnswerRow& answer : c.answers) {
    sqlite3_reset(a.stmt);
    sqlite3_bind_int64(a.stmt, 1, id);
    sqlite3_bind_int(a.stmt, 2, ++position);
    sqlite3_bind_text(a.stmt, 3, answer.key.data(), static_cast<int>(answer.key.size()), SQLITE_TRANSIENT);
    bindBytes(a.stmt, 4, answer.question);
    bindBytes(a.stmt, 5, answer.expected);
    bindBytes(a.stmt, 6, answer.typed);
    sqlite3_bind_int(a.stmt, 7, answer.right ? 1 : 0);
    if (sqlite3_step(a.stmt) != SQLITE_DONE) failRecord(db, "cannot be written");
  }
}

std::vector<QsoCopyRow> qsoCopies(sqlite3* db) {
  Statement s;
  prepare(db, s,
          "SELECT id, copied_at, language, sent, speed_lpm, effective_lpm, under_conditions, repeats,"
          " questions_planned FROM qso_copies ORDER BY id",
          "cannot be read");
  Statement a;
  prepare(db, a,
          "SELECT fact, question, expected, typed, right FROM qso_answers WHERE qso_id = ? ORDER BY position",
          "cannot be read");
  std::vector<QsoCopyRow> all;
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    QsoCopyRow c;
    c.copiedAt = bytesColumn(s.stmt, 1);
    c.language = sqlite3_column_int(s.stmt, 2);
    c.sent = bytesColumn(s.stmt, 3);
    c.speedLpm = sqlite3_column_int(s.stmt, 4);
    c.effectiveLpm = sqlite3_column_int(s.stmt, 5);
    c.underConditions = sqlite3_column_int(s.stmt, 6) != 0;
    c.repeats = sqlite3_column_int(s.stmt, 7);
    c.questionsPlanned = sqlite3_column_int(s.stmt, 8);
    sqlite3_reset(a.stmt);
    sqlite3_bind_int64(a.stmt, 1, sqlite3_column_int64(s.stmt, 0));
    int arc;
    while ((arc = sqlite3_step(a.stmt)) == SQLITE_ROW)
      c.answers.push_back({bytesColumn(a.stmt, 0), bytesColumn(a.stmt, 1), bytesColumn(a.stmt, 2),
                           bytesColumn(a.stmt, 3), sqlite3_column_int(a.stmt, 4) != 0});
    if (arc != SQLITE_DONE) failRecord(db, "cannot be read");
    all.push_back(std::move(c));
  }
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");
  return all;
}

}  // namespace kl
