// SPDX-License-Identifier: GPL-3.0-or-later
// A PILEUP run kept in the practice record at its end: the run's row and
// every QSO of its checked log, in one transaction. While another program
// holds the record the run waits in memory and goes in, before the next
// one, at the next run's end; a record that cannot be used is said once
// (the recorder's box) and the lesson goes on.
#pragma once

#include <cstddef>
#include <vector>

#include "record/pileup_store.h"

namespace kl {

struct PileupRunRows {
  PileupRunRow run;
  std::vector<PileupQsoRow> qsos;  // runId given as the run goes in
};

// Writes `rows` with every run still waiting before it.
void recordPileupRun(const PileupRunRows& rows);
// Runs not written yet (the record held by another program).
std::size_t pileupRunsWaiting();
// None waiting (for tests).
void resetPileupRecord();

}  // namespace kl
