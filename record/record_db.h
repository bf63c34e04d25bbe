// SPDX-License-Identifier: GPL-3.0-or-later
// The practice record's database: an SQLite file beside the settings file
// that keeps every judged answer of the typing lesson. This file opens it,
// brings its schema up to date and closes it; answers.h writes and reads the
// answers, statistics.h sums them up.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace kl {

// The record cannot be opened, read or written. what() is the reason in
// UTF-8, naming the file, for the one box that says so.
struct RecordFailure : std::runtime_error {
  explicit RecordFailure(const std::string& reason, bool lockedByOther = false)
      : std::runtime_error(reason), locked(lockedByOther) {}
  // Another program holds the file longer than the busy timeout: the record
  // itself is sound, and the same write can succeed later.
  bool locked = false;
};

// How long a write waits for another program that holds the file (a second
// KEYLARK in the same folder, an sqlite3 shell) before it gives up for now.
// Short, because the program thread waits it out: an answer that meets a
// longer hold is kept and written later.
constexpr int kBusyTimeoutMs = 250;  // [ms]

// The schema this program writes. A database of an older version is brought
// up to it when opened; one of a newer version is left alone.
constexpr int kRecordSchemaVersion = 8;

struct RecordCloser {
  void operator()(sqlite3* db) const;
};
using RecordDb = std::unique_ptr<sqlite3, RecordCloser>;

// Opens the record at `path`, creating an empty one if there is none, and
// migrates it to kRecordSchemaVersion. Throws RecordFailure when the path is
// not a regular file, the file is not an SQLite database or not ours, was
// written by a newer version, or cannot be created.
RecordDb openRecord(const std::string& path);

// Makes again, empty, the tables of the current schema that a record of this
// version lacks (dropped by hand, or by another tool). Returns their names,
// none when nothing was missing. Throws RecordFailure.
std::vector<std::string> restoreMissingTables(sqlite3* db);

// The schema version stored in the file (0 for a new, empty database).
int schemaVersion(sqlite3* db);

// Runs SQL that returns no rows; a failure throws RecordFailure naming `what`.
void execute(sqlite3* db, const char* sql, const char* what);

// The reason SQLite gives for the last failure on `db`, with the file's name.
[[noreturn]] void failRecord(sqlite3* db, const char* what);

}  // namespace kl
