// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/exchange_store.h"

#include <sqlite3.h>

#include "record/record_db.h"

namespace kl {

const char* const kExchangeTablesSql =
    "CREATE TABLE exchange_answers ("
    "  id INTEGER PRIMARY KEY,"
    "  answered_at TEXT NOT NULL,"                               // local time 'YYYY-MM-DD HH:MM:SS'
    "  run_started_at TEXT NOT NULL,"                            // local time the run began
    "  language INTEGER NOT NULL CHECK (language IN (1, 2)),"
    "  position INTEGER NOT NULL,"                               // 1 the run's first exchange
    "  planned INTEGER NOT NULL,"                                // exchanges the run was set to
    "  kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 4),"      // 1 RST+serial, 2 RST+zone, 3 RST+area, 4 and power
    "  cut TEXT NOT NULL,"                                       // cut letters keyed, of 'NTAE'
    "  speed_lpm INTEGER NOT NULL,"                              // [letters/min]
    "  under_conditions INTEGER NOT NULL CHECK (under_conditions IN (0, 1)),"
    "  call_before INTEGER NOT NULL CHECK (call_before IN (0, 1)),"
    "  caller TEXT NOT NULL,"                                    // the call sounded before it; '' none
    "  sent TEXT NOT NULL,"                                      // full values, one blank between: '599 7'
    "  keyed TEXT NOT NULL,"                                     // as keyed: '5NN TT7'
    "  typed BLOB NOT NULL,"                                     // as typed, upper case
    "  fields_wrong INTEGER NOT NULL CHECK (fields_wrong >= 0),"  // wrong, missing or one too many
    "  right INTEGER NOT NULL CHECK (right IN (0, 1)),"
    "  repeated INTEGER NOT NULL CHECK (repeated IN (0, 1)),"
    "  reaction_ms INTEGER"                                      // [ms] last mark's end to Enter; NULL unknown
    ");"
    "CREATE INDEX exchange_answers_by_language ON exchange_answers (language, id);";

const char* const kExchangeTables[1] = {"exchange_answers"};

namespace {

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// The columns in the order the insert binds them and the select reads them.
#define KL_EXCHANGE_COLUMNS                                                                                        \
  "answered_at, run_started_at, language, position, planned, kind, cut, speed_lpm, under_conditions, call_before," \
  " caller, sent, keyed, typed, fields_wrong, right, repeated, reaction_ms"
constexpr const char* kInsert = "INSERT INTO exchange_answers (" KL_EXCHANGE_COLUMNS
                                ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kSelectAll = "SELECT " KL_EXCHANGE_COLUMNS " FROM exchange_answers ORDER BY id";
constexpr const char* kSelectLast =
    "SELECT " KL_EXCHANGE_COLUMNS " FROM exchange_answers WHERE language = ? ORDER BY id DESC LIMIT 1";
#undef KL_EXCHANGE_COLUMNS

void bindText(sqlite3_stmt* s, int at, const std::string& text) {
  sqlite3_bind_text(s, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string columnBytes(sqlite3_stmt* s, int column) {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(s, column));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

ExchangeAnswer answerOf(sqlite3_stmt* s) {
  ExchangeAnswer a;
  a.answeredAt = columnBytes(s, 0);
  a.runStartedAt = columnBytes(s, 1);
  a.language = sqlite3_column_int(s, 2);
  a.position = sqlite3_column_int(s, 3);
  a.planned = sqlite3_column_int(s, 4);
  a.kind = sqlite3_column_int(s, 5);
  a.cut = columnBytes(s, 6);
  a.speedLpm = sqlite3_column_int(s, 7);
  a.underConditions = sqlite3_column_int(s, 8) != 0;
  a.callBefore = sqlite3_column_int(s, 9) != 0;
  a.caller = columnBytes(s, 10);
  a.sent = columnBytes(s, 11);
  a.keyed = columnBytes(s, 12);
  a.typed = columnBytes(s, 13);
  a.fieldsWrong = sqlite3_column_int(s, 14);
  a.right = sqlite3_column_int(s, 15) != 0;
  a.repeated = sqlite3_column_int(s, 16) != 0;
  if (sqlite3_column_type(s, 17) != SQLITE_NULL) a.reactionMs = sqlite3_column_int(s, 17);
  return a;
}

std::vector<ExchangeAnswer> selected(sqlite3* db, const char* sql, int language) {
  Statement s;
  if (sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr) != SQLITE_OK) failRecord(db, "cannot be read");
  if (language) sqlite3_bind_int(s.stmt, 1, language);
  std::vector<ExchangeAnswer> all;
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) all.push_back(answerOf(s.stmt));
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");
  return all;
}

}  // namespace

void addExchangeAnswer(sqlite3* db, const ExchangeAnswer& a) {
  Statement s;
  if (sqlite3_prepare_v2(db, kInsert, -1, &s.stmt, nullptr) != SQLITE_OK) failRecord(db, "cannot be written");
  bindText(s.stmt, 1, a.answeredAt);
  bindText(s.stmt, 2, a.runStartedAt);
  sqlite3_bind_int(s.stmt, 3, a.language);
  sqlite3_bind_int(s.stmt, 4, a.position);
  sqlite3_bind_int(s.stmt, 5, a.planned);
  sqlite3_bind_int(s.stmt, 6, a.kind);
  bindText(s.stmt, 7, a.cut);
  sqlite3_bind_int(s.stmt, 8, a.speedLpm);
  sqlite3_bind_int(s.stmt, 9, a.underConditions ? 1 : 0);
  sqlite3_bind_int(s.stmt, 10, a.callBefore ? 1 : 0);
  bindText(s.stmt, 11, a.caller);
  bindText(s.stmt, 12, a.sent);
  bindText(s.stmt, 13, a.keyed);
  sqlite3_bind_blob(s.stmt, 14, a.typed.data(), static_cast<int>(a.typed.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s.stmt, 15, a.fieldsWrong);
  sqlite3_bind_int(s.stmt, 16, a.right ? 1 : 0);
  sqlite3_bind_int(s.stmt, 17, a.repeated ? 1 : 0);
  if (a.reactionMs)
    sqlite3_bind_int(s.stmt, 18, *a.reactionMs);
  else
    sqlite3_bind_null(s.stmt, 18);
  if (sqlite3_step(s.stmt) != SQLITE_DONE) failRecord(db, "cannot be written");
}

std::vector<ExchangeAnswer> exchangeAnswers(sqlite3* db) { return selected(db, kSelectAll, 0); }

std::optional<ExchangeAnswer> lastExchangeAnswer(sqlite3* db, int language) {
  std::vector<ExchangeAnswer> last = selected(db, kSelectLast, language);
  if (last.empty()) return std::nullopt;
  return last.front();
}

}  // namespace kl
