// SPDX-License-Identifier: GPL-3.0-or-later
// Rows a lesson adds to its record besides the answers (an ICR answer's
// mark, a character sent): written at once with those still waiting, in one
// transaction; while another program holds the record they wait in memory
// and go in with the next row. A record that cannot be used is said once
// (recordFailed), and the rows waiting are dropped with it.
#pragma once

#include <sqlite3.h>

#include <vector>

#include "record/record_db.h"
#include "record/recorder.h"

namespace kl {

template <class Row>
void writeOrKeep(std::vector<Row>& waiting, void (*add)(sqlite3*, const Row&)) {
  bool held = false;
  sqlite3* db = recordDatabase(&held);
  if (!db) {
    if (!held) waiting.clear();  // the record is off: said once already
    return;
  }
  try {
    execute(db, "BEGIN IMMEDIATE", "cannot be written");
    try {
      for (const Row& row : waiting) add(db, row);
      execute(db, "COMMIT", "cannot be written");
    } catch (...) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    waiting.clear();
  } catch (const RecordFailure& failure) {
    if (failure.locked) return;  // still held: they wait for the next row
    waiting.clear();
    recordFailed(failure);
  }
}

}  // namespace kl
