// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/pileup_record.h"

#include "record/waiting_rows.h"

namespace kl {
namespace {

// Queues each finished run and hands the whole queue to writeOrKeep with the function that stores
// one run, so runs held back earlier precede the new one.
std::vector<PileupRunRows> waiting;  // oldest first

void addRunWithQsos(sqlite3* db, const PileupRunRows& rows) {
  // The run's row goes in first, because its id is the runId of every QSO row.
  const long long id = addPileupRun(db, rows.run);
  for (PileupQsoRow qso : rows.qsos) {
    qso.runId = id;
    addPileupQso(db, qso);
  }
}

}  // namespace

void recordPileupRun(const PileupRunRows& rows) {
  waiting.push_back(rows);
  writeOrKeep(waiting, &addRunWithQsos);
}

std::size_t pileupRunsWaiting() { return waiting.size(); }

void resetPileupRecord() { waiting.clear(); }

}  // namespace kl
