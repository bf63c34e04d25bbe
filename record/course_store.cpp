// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/course_store.h"

#include <sqlite3.h>

#include <algorithm>

#include "record/record_db.h"

namespace kl {
namespace {

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

void prepare(sqlite3* db, Statement& s, const char* sql, const char* what) {
  if (sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr) != SQLITE_OK) failRecord(db, what);
}

std::string textColumn(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

void bindBytes(sqlite3_stmt* stmt, int at, const std::string& bytes) {
  sqlite3_bind_blob(stmt, at, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

}  // namespace

StoredCourse readCourse(sqlite3* db, int language) {
  StoredCourse course;
  Statement s;
  prepare(db, s, "SELECT position, character, added_on FROM course_characters WHERE language = ? ORDER BY position",
          "cannot be read");
  sqlite3_bind_int(s.stmt, 1, language);
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW)
    course.learnt.push_back({sqlite3_column_int(s.stmt, 0),
                             {static_cast<std::uint8_t>(sqlite3_column_int(s.stmt, 1)), textColumn(s.stmt, 2)}});
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");

  Statement g;
  prepare(db, g, "SELECT accuracy_percent, reaction_limit_ms FROM course_gate WHERE language = ?", "cannot be read");
  sqlite3_bind_int(g.stmt, 1, language);
  rc = sqlite3_step(g.stmt);
  if (rc == SQLITE_ROW)
    course.gate = GateRule{sqlite3_column_int(g.stmt, 0), sqlite3_column_int(g.stmt, 1)};
  else if (rc != SQLITE_DONE)
    failRecord(db, "cannot be read");
  return course;
}

void addCourseCharacter(sqlite3* db, int language, const StoredCharacter& c) {
  Statement s;
  prepare(db, s, "INSERT INTO course_characters (language, position, character, added_on) VALUES (?, ?, ?, ?)",
          "cannot be written");
  sqlite3_bind_int(s.stmt, 1, language);
  sqlite3_bind_int(s.stmt, 2, c.position);
  sqlite3_bind_int(s.stmt, 3, c.learnt.character);
  sqlite3_bind_text(s.stmt, 4, c.learnt.addedOn.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s.stmt) != SQLITE_DONE) failRecord(db, "cannot be written");
}

void writeCourseGate(sqlite3* db, int language, const GateRule& gate) {
  Statement s;
  prepare(db, s,
          "INSERT INTO course_gate (language, accuracy_percent, reaction_limit_ms) VALUES (?, ?, ?)"
          " ON CONFLICT (language) DO UPDATE SET accuracy_percent = excluded.accuracy_percent,"
          " reaction_limit_ms = excluded.reaction_limit_ms",
          "cannot be written");
  sqlite3_bind_int(s.stmt, 1, language);
  sqlite3_bind_int(s.stmt, 2, gate.accuracyPercent);
  sqlite3_bind_int(s.stmt, 3, gate.reactionLimitMs);
  if (sqlite3_step(s.stmt) != SQLITE_DONE) failRecord(db, "cannot be written");
}

void addCopyBlock(sqlite3* db, const CopyBlockRow& b) {
  Statement s;
  prepare(db, s,
          "INSERT INTO copy_blocks (copied_at, language, tempo, sent, copied, right, dropped, added, swapped)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          "cannot be written");
  sqlite3_bind_text(s.stmt, 1, b.copiedAt.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(s.stmt, 2, b.language);
  sqlite3_bind_int(s.stmt, 3, b.tempo);
  bindBytes(s.stmt, 4, b.sent);
  bindBytes(s.stmt, 5, b.copied);
  sqlite3_bind_int(s.stmt, 6, b.score.right);
  sqlite3_bind_int(s.stmt, 7, b.score.dropped);
  sqlite3_bind_int(s.stmt, 8, b.score.added);
  sqlite3_bind_int(s.stmt, 9, b.score.swapped);
  if (sqlite3_step(s.stmt) != SQLITE_DONE) failRecord(db, "cannot be written");
}

int copyBlockCount(sqlite3* db) {
  Statement s;
  prepare(db, s, "SELECT count(*) FROM copy_blocks", "cannot be read");
  if (sqlite3_step(s.stmt) != SQLITE_ROW) failRecord(db, "cannot be read");
  return sqlite3_column_int(s.stmt, 0);
}

std::vector<Outcome> recentAnswers(sqlite3* db, int language, int most) {
  std::vector<Outcome> answers;
  Statement s;
  prepare(db, s,
          "SELECT expected, typed, right, reaction_ms FROM answers WHERE language = ? ORDER BY id DESC LIMIT ?",
          "cannot be read");
  sqlite3_bind_int(s.stmt, 1, language);
  sqlite3_bind_int(s.stmt, 2, most);
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    Outcome a;
    a.expected = static_cast<std::uint8_t>(sqlite3_column_int(s.stmt, 0));
    a.typed = static_cast<std::uint8_t>(sqlite3_column_int(s.stmt, 1));
    a.right = sqlite3_column_int(s.stmt, 2) != 0;
    // Older versions kept a negative time for a key typed before the mark
    // ended: no reaction, so the gate and the weights do not read it as fast.
    if (sqlite3_column_type(s.stmt, 3) != SQLITE_NULL && sqlite3_column_int(s.stmt, 3) >= 0)
      a.reactionMs = sqlite3_column_int(s.stmt, 3);
    answers.push_back(a);
  }
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");
  std::reverse(answers.begin(), answers.end());
  return answers;
}

}  // namespace kl
