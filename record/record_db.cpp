// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/record_db.h"

#include "record/callsign_store.h"
#include "record/exchange_store.h"
#include "record/pileup_store.h"
#include "record/qso_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>
#include <system_error>

namespace kl {
namespace {

// migrations[v] takes a database from schema version v to v + 1. A new
// version appends one step here and raises kRecordSchemaVersion; steps are
// never edited once released, so every old file takes the same road.
const char* const kMigrations[kRecordSchemaVersion] = {
    // 0 -> 1: one row per judged answer.
    "CREATE TABLE answers ("
    "  id INTEGER PRIMARY KEY,"
    "  answered_at TEXT NOT NULL,"                          // local time 'YYYY-MM-DD HH:MM:SS'
    "  language INTEGER NOT NULL CHECK (language IN (1, 2)),"  // 1 ENGLISH, 2 JAPANESE
    "  tempo INTEGER NOT NULL,"                             // tempo the question sounded at
    "  expected INTEGER NOT NULL CHECK (expected BETWEEN 0 AND 255),"  // CP932 byte of the question
    "  typed INTEGER NOT NULL CHECK (typed BETWEEN 0 AND 255),"        // CP932 byte as judged
    "  right INTEGER NOT NULL CHECK (right IN (0, 1)),"
    "  replays INTEGER NOT NULL CHECK (replays >= 0),"      // '*' replays before the answer
    "  reaction_ms INTEGER"                                 // [ms] mark end to key; NULL unknown
    ");"
    // The progress window reads one language from a day on: the index
    // holds every column it reads, so the table itself is never visited.
    "CREATE INDEX answers_by_language_time"
    "  ON answers (language, answered_at, expected, typed, right, reaction_ms);",
    // 1 -> 2: the course's place per language, and its copy blocks.
    "CREATE TABLE course_characters ("
    "  language INTEGER NOT NULL CHECK (language IN (1, 2)),"
    "  position INTEGER NOT NULL CHECK (position >= 0),"       // 0 the first of the order
    "  character INTEGER NOT NULL CHECK (character BETWEEN 0 AND 255),"  // CP932 byte
    "  added_on TEXT NOT NULL,"                                // local date 'YYYY-MM-DD'
    "  PRIMARY KEY (language, position)"
    ");"
    "CREATE TABLE course_gate ("
    "  language INTEGER PRIMARY KEY CHECK (language IN (1, 2)),"
    "  accuracy_percent INTEGER NOT NULL,"                     // [%] right the gate asks for
    "  reaction_limit_ms INTEGER NOT NULL"                     // [ms] the newest's median must be below
    ");"
    "CREATE TABLE copy_blocks ("
    "  id INTEGER PRIMARY KEY,"
    "  copied_at TEXT NOT NULL,"                               // local time 'YYYY-MM-DD HH:MM:SS'
    "  language INTEGER NOT NULL CHECK (language IN (1, 2)),"
    "  tempo INTEGER NOT NULL,"
    "  sent BLOB NOT NULL,"                                    // CP932, as sounded
    "  copied BLOB NOT NULL,"                                  // CP932, as typed
    "  right INTEGER NOT NULL, dropped INTEGER NOT NULL, added INTEGER NOT NULL, swapped INTEGER NOT NULL"
    ");",
    // 2 -> 3: the ICR drill's answers, each also in answers.
    "CREATE TABLE icr_answers ("
    "  id INTEGER PRIMARY KEY,"
    "  answered_at TEXT NOT NULL,"                             // local time 'YYYY-MM-DD HH:MM:SS'
    "  language INTEGER NOT NULL CHECK (language IN (1, 2)),"
    "  expected INTEGER NOT NULL CHECK (expected BETWEEN 0 AND 255),"
    "  typed INTEGER NOT NULL CHECK (typed BETWEEN 0 AND 255),"
    "  right INTEGER NOT NULL CHECK (right IN (0, 1)),"
    "  reaction_ms INTEGER,"                                   // [ms] mark end to key; NULL unknown
    "  deadline_ms INTEGER NOT NULL,"                          // [ms]
    "  letters_per_minute INTEGER NOT NULL,"                   // the speed it sounded at
    "  in_time INTEGER NOT NULL CHECK (in_time IN (0, 1))"     // right within the deadline
    ");",
    // 3 -> 4: every character sent on the key.
    "CREATE TABLE sent_characters ("
    "  id INTEGER PRIMARY KEY,"
    "  sent_at TEXT NOT NULL,"                                 // local time 'YYYY-MM-DD HH:MM:SS'
    "  sent_on TEXT NOT NULL,"                                 // its date 'YYYY-MM-DD', for the days
    "  language INTEGER NOT NULL CHECK (language IN (1, 2)),"
    "  intended INTEGER NOT NULL CHECK (intended BETWEEN 0 AND 255),"  // CP932 byte meant; 0 free keying
    "  decoded BLOB NOT NULL,"                                 // CP932 as read
    "  right INTEGER NOT NULL CHECK (right IN (0, 1)),"
    "  input INTEGER NOT NULL,"                                // keyboard, mouse, MIDI, serial
    "  keyer INTEGER NOT NULL,"                                // straight, bug, iambic A, B, ultimatic
    "  marks_units TEXT NOT NULL,"                             // '1.02 3.10': each mark [units]
    "  gaps_units TEXT NOT NULL,"                              // each gap inside it [units]
    "  letters_per_minute REAL NOT NULL,"
    "  dit_units REAL,"                                        // the mean of its dits [units]; NULL none
    "  dah_units REAL"                                         // of its dahs (marks of 2 units or more)
    ");"
    // A sending course reads a character's last sends; PROGRESS its days
    // and its confusions, each from an index that holds all it reads.
    "CREATE INDEX sent_characters_by_character ON sent_characters (language, intended, id);"
    "CREATE INDEX sent_characters_by_day"
    "  ON sent_characters (language, sent_on, letters_per_minute, dit_units, dah_units);"
    "CREATE INDEX sent_characters_by_verdict ON sent_characters (language, right, intended, decoded);"
    // The sending gate per language, once the learner has changed it.
    "CREATE TABLE send_gate ("
    "  language INTEGER PRIMARY KEY CHECK (language IN (1, 2)),"
    "  accuracy_percent INTEGER NOT NULL,"                     // [%] of the last sends right
    "  spread_limit_percent INTEGER NOT NULL"                  // [%] the largest spread must be below
    ");",
    // 4 -> 5: the callsign speed test's runs and calls (record/callsign_store.cpp).
    kCallsignTablesSql,
    // 5 -> 6: the pileup's runs and QSOs (record/pileup_store.cpp).
    kPileupTablesSql,
    // 6 -> 7: the exchange copy drill's exchanges (record/exchange_store.cpp).
    kExchangeTablesSql,
    // 7 -> 8: the QSO copy drill's QSOs and answers (record/qso_store.cpp).
    kQsoTablesSql,
};

// The tables each step above creates, so that one missing from a file of
// this version can be made again by its own step.
const std::vector<const char*> kStepTables[kRecordSchemaVersion] = {
    {"answers"},
    {"course_characters", "course_gate", "copy_blocks"},
    {"icr_answers"},
    {"sent_characters", "send_gate"},
    {kCallsignTables[0], kCallsignTables[1]},
    {kPileupTables[0], kPileupTables[1]},
    {kExchangeTables[0]},
    {kQsoTables[0], kQsoTables[1]},
};

// A step's statement that creates only what is not there. Every step so far
// only creates tables and indexes; one that alters a table must bring a
// repair of its own.
std::string ifMissing(std::string sql) {
  for (const std::string create : {"CREATE TABLE ", "CREATE INDEX "})
    for (std::size_t at = sql.find(create); at != std::string::npos; at = sql.find(create, at + 1))
      sql.insert(at + create.size(), "IF NOT EXISTS ");
  return sql;
}

std::string fileName(sqlite3* db) {
  const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
  return name && *name ? std::filesystem::path(name).filename().string() : std::string("the practice record");
}

bool hasForeignTables(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr) != SQLITE_OK)
    failRecord(db, "cannot be read");
  const int step = sqlite3_step(stmt);
  const int count = step == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  if (count < 0) failRecord(db, "cannot be read");
  return count > 0;
}

void migrate(sqlite3* db) {
  // The version check and the steps in one write transaction, so that two
  // programs opening a new file at once cannot both create the table.
  execute(db, "BEGIN IMMEDIATE", "cannot be opened");
  try {
    const int version = schemaVersion(db);
    if (version > kRecordSchemaVersion)
      throw RecordFailure(fileName(db) + " was written by a newer version of KEYLARK (schema " +
                          std::to_string(version) + ")");
    if (version == 0 && hasForeignTables(db))
      throw RecordFailure(fileName(db) + " is a database of another program, not a practice record");
    for (int v = version; v < kRecordSchemaVersion; ++v) execute(db, kMigrations[v], "cannot be written");
    if (version != kRecordSchemaVersion)
      execute(db, ("PRAGMA user_version = " + std::to_string(kRecordSchemaVersion)).c_str(), "cannot be written");
    execute(db, "COMMIT", "cannot be written");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace

void RecordCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void failRecord(sqlite3* db, const char* what) {
  std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
  const int code = db ? sqlite3_errcode(db) & 0xFF : SQLITE_NOMEM;
  throw RecordFailure(fileName(db) + " " + what + ": " + reason, code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

void execute(sqlite3* db, const char* sql, const char* what) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) failRecord(db, what);
}

std::vector<std::string> restoreMissingTables(sqlite3* db) {
  std::vector<std::string> made;
  execute(db, "BEGIN IMMEDIATE", "cannot be written");
  try {
    for (int v = 0; v < kRecordSchemaVersion; ++v) {
      std::vector<std::string> missing;
      for (const char* table : kStepTables[v]) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &stmt,
                               nullptr) != SQLITE_OK)
          failRecord(db, "cannot be read");
        sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
        const int step = sqlite3_step(stmt);
        const int count = step == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        if (count < 0) failRecord(db, "cannot be read");
        if (count == 0) missing.push_back(table);
      }
      if (missing.empty()) continue;
      execute(db, ifMissing(kMigrations[v]).c_str(), "cannot be written");
      made.insert(made.end(), missing.begin(), missing.end());
    }
    execute(db, "COMMIT", "cannot be written");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return made;
}

int schemaVersion(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) != SQLITE_OK) failRecord(db, "cannot be read");
  const int step = sqlite3_step(stmt);
  const int version = step == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  if (version < 0) failRecord(db, "cannot be read");
  return version;
}

RecordDb openRecord(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  // SQLite would open a FIFO or a device as readily as a file and then block
  // or read nonsense: only a regular file (or none yet) is a record.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw RecordFailure(name + " is not a regular file");

  sqlite3* raw = nullptr;
  // One thread uses a connection: no locking around every call.
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  RecordDb db(raw);
  if (rc != SQLITE_OK) {
    const std::string reason = raw ? sqlite3_errmsg(raw) : "out of memory";
    throw RecordFailure(name + " cannot be opened: " + reason);
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Each answer is its own transaction; with the rollback journal and full
  // syncs a crash loses at most the answer being written.
  execute(raw, "PRAGMA synchronous = FULL", "cannot be opened");
  migrate(raw);
  return db;
}

}  // namespace kl
