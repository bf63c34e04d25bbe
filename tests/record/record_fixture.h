// A temporary folder for real record databases, removed after each test.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "record/answers.h"
#include "record/record_db.h"

namespace kl {

class RecordFolder : public ::testing::Test {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "keylark-record-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string pathOf(const char* name) const { return (folder / name).string(); }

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

  std::filesystem::path folder;
};

}  // namespace kl
