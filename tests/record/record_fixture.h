// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder for real record databases, removed after each test.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

#include "record/answers.h"
#include "record/record_db.h"

namespace kl {

// A folder of its own under the system's temporary folder, for as long as it lives.
struct TempFolder {
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "keylark-record-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    path = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string pathOf(const char* name) const { return (path / name).string(); }
  std::filesystem::path path;
};

class RecordFolder : public ::testing::Test {
 public:
  void SetUp() override { temp = std::make_unique<TempFolder>(); }
  void TearDown() override { temp.reset(); }

  std::string pathOf(const char* name) const { return temp->pathOf(name); }

  // An answer at `at` with what matters to the figures; the rest plain.
  static Answer answer(const char* at, char expected, char typed, std::optional<int> reactionMs = 500,
                       int language = 1) {
    Answer a;
    a.answeredAt = at;
    a.language = language;
    a.tempo = 140;
    a.expected = static_cast<std::uint8_t>(expected);
    a.typed = static_cast<std::uint8_t>(typed);
    a.right = expected == typed;
    a.reactionMs = reactionMs;
    return a;
  }

  // Adds the answers to the record at `path`.
  static void addAnswers(const std::string& path, std::initializer_list<Answer> answers) {
    RecordDb db = openRecord(path);
    for (const Answer& a : answers) addAnswer(db.get(), a);
  }

  // Runs one query on a database file of its own, for checking what was stored.
  static long long scalar(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
  }

  std::unique_ptr<TempFolder> temp;
};

// Another program (an sqlite3 shell, a backup) holds the record for a while.
struct OtherProgramsLock {
  explicit OtherProgramsLock(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void release() {
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }
  ~OtherProgramsLock() {
    if (db) release();
  }
  sqlite3* db = nullptr;
};

// A record as the last released version (1.2, schema 2) left it: the
// tables of every later step dropped and the version set back, so that
// opening it again takes the whole road a user's file takes.
inline void backToReleasedSchema(sqlite3* db) {
  execute(db,
          "DROP TABLE IF EXISTS icr_answers; DROP TABLE IF EXISTS sent_characters; DROP TABLE IF EXISTS send_gate;"
          " DROP TABLE IF EXISTS callsign_calls; DROP TABLE IF EXISTS callsign_runs;"
          " DROP TABLE IF EXISTS pileup_qsos; DROP TABLE IF EXISTS pileup_runs; DROP TABLE IF EXISTS exchange_answers;"
          " DROP TABLE IF EXISTS qso_answers; DROP TABLE IF EXISTS qso_copies; PRAGMA user_version = 2;",
          "cannot be set back");
}

}  // namespace kl
