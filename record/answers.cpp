// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/answers.h"

#include <sqlite3.h>

#include "record/record_db.h"

namespace kl {
namespace {

// The columns of an answer, in the order the insert binds them and the
// select reads them: one list, so that the two can never disagree.
#define KL_ANSWER_COLUMNS "answered_at, language, tempo, expected, typed, right, replays, reaction_ms"
constexpr const char* kInsertAnswer = "INSERT INTO answers (" KL_ANSWER_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kSelectAnswers = "SELECT " KL_ANSWER_COLUMNS " FROM answers ORDER BY id";
#undef KL_ANSWER_COLUMNS

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

}  // namespace

void addAnswer(sqlite3* db, const Answer& a) {
  Statement s;
  if (sqlite3_prepare_v2(db, kInsertAnswer, -1, &s.stmt, nullptr) != SQLITE_OK)
    failRecord(db, "cannot be written");
  // By its length: a text is kept whole, whatever bytes it holds.
  sqlite3_bind_text(s.stmt, 1, a.answeredAt.data(), static_cast<int>(a.answeredAt.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s.stmt, 2, a.language);
  sqlite3_bind_int(s.stmt, 3, a.tempo);
  sqlite3_bind_int(s.stmt, 4, a.expected);
  sqlite3_bind_int(s.stmt, 5, a.typed);
  sqlite3_bind_int(s.stmt, 6, a.right ? 1 : 0);
  sqlite3_bind_int(s.stmt, 7, a.replays);
  if (a.reactionMs)
    sqlite3_bind_int(s.stmt, 8, *a.reactionMs);
  else
    sqlite3_bind_null(s.stmt, 8);
  // Outside an explicit transaction the insert is one: committed (and synced)
  // when the step returns, or not at all.
  if (sqlite3_step(s.stmt) != SQLITE_DONE) failRecord(db, "cannot be written");
}

void addAnswers(sqlite3* db, const std::vector<Answer>& answers) {
  execute(db, "BEGIN IMMEDIATE", "cannot be written");
  try {
    for (const Answer& a : answers) addAnswer(db, a);
    execute(db, "COMMIT", "cannot be written");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

int answerCount(sqlite3* db) {
  Statement s;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM answers", -1, &s.stmt, nullptr) != SQLITE_OK ||
      sqlite3_step(s.stmt) != SQLITE_ROW)
    failRecord(db, "cannot be read");
  return sqlite3_column_int(s.stmt, 0);
}

void forEachAnswer(sqlite3* db, const std::function<void(const Answer&)>& visit) {
  Statement s;
  if (sqlite3_prepare_v2(db, kSelectAnswers, -1, &s.stmt, nullptr) != SQLITE_OK)
    failRecord(db, "cannot be read");
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    Answer a;
    const unsigned char* at = sqlite3_column_text(s.stmt, 0);
    if (at) a.answeredAt.assign(reinterpret_cast<const char*>(at), static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, 0)));
    a.language = sqlite3_column_int(s.stmt, 1);
    a.tempo = sqlite3_column_int(s.stmt, 2);
    a.expected = static_cast<std::uint8_t>(sqlite3_column_int(s.stmt, 3));
    a.typed = static_cast<std::uint8_t>(sqlite3_column_int(s.stmt, 4));
    a.right = sqlite3_column_int(s.stmt, 5) != 0;
    a.replays = sqlite3_column_int(s.stmt, 6);
    if (sqlite3_column_type(s.stmt, 7) != SQLITE_NULL) a.reactionMs = sqlite3_column_int(s.stmt, 7);
    visit(a);
  }
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");
}

}  // namespace kl
