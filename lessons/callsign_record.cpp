// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/callsign_record.h"

#include <sqlite3.h>

#include "record/record_db.h"
#include "record/recorder.h"

namespace kl {

CallsignRunRecord::CallsignRunRecord(const CallsignRunRow& run) : run_(run) { write(); }

void CallsignRunRecord::addCall(const CallsignCallRow& call, const CallsignRunRow& run) {
  const long long id = run_.id;
  run_ = run;
  run_.id = id;
  calls_.push_back(call);
  write();
}

void CallsignRunRecord::write() {
  sqlite3* db = recordDatabase();
  if (!db) {
    if (recorder.off || recorder.path.empty()) calls_.clear();  // no record this run: nothing will wait for it
    return;
  }
  try {
    // The run, its new calls and its score together, or none of them.
    execute(db, "BEGIN IMMEDIATE", "cannot be written");
    try {
      if (!runWritten_) run_.id = addCallsignRun(db, run_);
      for (CallsignCallRow& c : calls_) {
        c.runId = run_.id;
        addCallsignCall(db, c);
      }
      updateCallsignRun(db, run_);
      execute(db, "COMMIT", "cannot be written");
    } catch (...) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      if (!runWritten_) run_.id = 0;
      throw;
    }
    runWritten_ = true;
    calls_.clear();
  } catch (const RecordFailure& failure) {
    if (failure.locked) return;  // written with the next call, or lost at the run's end (docs)
    // A record of an older program that lost the test's tables gets them again.
    try {
      if (!restoreMissingTables(db).empty()) return write();
    } catch (const RecordFailure&) {
      // The first failure is the one said.
    }
    recordFailed(failure);
    calls_.clear();
  }
}

CallsignHistory readCallsignHistory(int language) {
  CallsignHistory history;
  sqlite3* db = recordDatabase();
  if (!db) return history;
  try {
    history.comeBack = callsToComeBack(db, language);
    history.last = lastCallsignRun(db, language);
  } catch (const RecordFailure& failure) {
    if (!failure.locked) {
      try {
        if (!restoreMissingTables(db).empty()) return readCallsignHistory(language);
      } catch (const RecordFailure&) {
      }
      recordFailed(failure);
    }
  }
  return history;
}

}  // namespace kl
