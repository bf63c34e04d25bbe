// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/icr_store.h"

#include <sqlite3.h>

#include "record/record_db.h"
#include "record/recorder.h"
#include "record/waiting_rows.h"

namespace kl {
namespace {

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// The columns in the order the insert binds them and the select reads them.
#define KL_ICR_COLUMNS \
  "answered_at, language, expected, typed, right, reaction_ms, deadline_ms, letters_per_minute, in_time"
constexpr const char* kInsert = "INSERT INTO icr_answers (" KL_ICR_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kSelect = "SELECT " KL_ICR_COLUMNS " FROM icr_answers ORDER BY id";
#undef KL_ICR_COLUMNS

std::vector<IcrAnswer> unwritten;  // kept while another program holds the record, oldest first

}  // namespace

void addIcrAnswer(sqlite3* db, const IcrAnswer& a) {
  Statement s;
  if (sqlite3_prepare_v2(db, kInsert, -1, &s.stmt, nullptr) != SQLITE_OK) failRecord(db, "cannot be written");
  sqlite3_bind_text(s.stmt, 1, a.answeredAt.data(), static_cast<int>(a.answeredAt.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s.stmt, 2, a.language);
  sqlite3_bind_int(s.stmt, 3, a.expected);
  sqlite3_bind_int(s.stmt, 4, a.typed);
  sqlite3_bind_int(s.stmt, 5, a.right ? 1 : 0);
  if (a.reactionMs)
    sqlite3_bind_int(s.stmt, 6, *a.reactionMs);
  else
    sqlite3_bind_null(s.stmt, 6);
  sqlite3_bind_int(s.stmt, 7, a.deadlineMs);
  sqlite3_bind_int(s.stmt, 8, a.lettersPerMinute);
  sqlite3_bind_int(s.stmt, 9, a.inTime ? 1 : 0);
  if (sqlite3_step(s.stmt) != SQLITE_DONE) failRecord(db, "cannot be written");
}

std::vector<IcrAnswer> icrAnswers(sqlite3* db) {
  Statement s;
  if (sqlite3_prepare_v2(db, kSelect, -1, &s.stmt, nullptr) != SQLITE_OK) failRecord(db, "cannot be read");
  std::vector<IcrAnswer> all;
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    IcrAnswer a;
    if (const unsigned char* at = sqlite3_column_text(s.stmt, 0))
      a.answeredAt.assign(reinterpret_cast<const char*>(at), static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, 0)));
    a.language = sqlite3_column_int(s.stmt, 1);
    a.expected = static_cast<std::uint8_t>(sqlite3_column_int(s.stmt, 2));
    a.typed = static_cast<std::uint8_t>(sqlite3_column_int(s.stmt, 3));
    a.right = sqlite3_column_int(s.stmt, 4) != 0;
    if (sqlite3_column_type(s.stmt, 5) != SQLITE_NULL) a.reactionMs = sqlite3_column_int(s.stmt, 5);
    a.deadlineMs = sqlite3_column_int(s.stmt, 6);
    a.lettersPerMinute = sqlite3_column_int(s.stmt, 7);
    a.inTime = sqlite3_column_int(s.stmt, 8) != 0;
    all.push_back(std::move(a));
  }
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");
  return all;
}

void recordIcrAnswer(IcrAnswer answer) {
  answer.answeredAt = recordTimeText(platform::localNow());
  unwritten.push_back(std::move(answer));
  writeOrKeep(unwritten, &addIcrAnswer);
}

void resetIcrStore() { unwritten.clear(); }

}  // namespace kl
