// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a PILEUP run: its checked log as a list (each QSO's call,
// exchange and verdict, with what the station really sent beside a wrong
// one), the figures, and the rows the record keeps.
#pragma once

#include <string>

#include "lessons/pileup_log.h"
#include "lessons/pileup_record.h"
#include "lessons/pileup_run.h"

namespace kl {

std::string pileupResultText(const LogCheck& check, const PileupRunOutcome& outcome);

// The record's rows of a checked run; `run` holds what the run was set to
// (language, call, callers, length, speed, conditions, start).
PileupRunRows pileupRunRows(PileupRunRow run, const LogCheck& check, const PileupRunOutcome& outcome,
                            const std::string& loggedAt);

}  // namespace kl
