// SPDX-License-Identifier: GPL-3.0-or-later
// PILEUP's part of the progress window and of the CSV export: the best runs,
// the rate day by day, the calls busted most.
#pragma once

#include <string>

#include "seams/progress_window.h"

struct sqlite3;

namespace kl {

inline constexpr int kBestPileupRunsShown = 10;
inline constexpr int kBustedCallsShown = 10;

// The pileup in `language` as the window shows it; `db` nullptr: no record.
// Throws RecordFailure.
platform::ProgressPileup progressPileup(sqlite3* db, int language);

// The runs and the QSOs beside the answers' CSV at `answersPath`, as
// NAME-pileup-runs.csv and NAME-pileup-qsos.csv, when the record holds a
// run; each replaces its file whole. Returns what the status line adds (""
// when there is no run), or a failure that begins "The export failed".
std::string exportPileup(sqlite3* db, const std::string& answersPath);

}  // namespace kl
