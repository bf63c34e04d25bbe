// SPDX-License-Identifier: GPL-3.0-or-later
// The callsign speed test's part of the progress window and of the CSV
// export: the best runs, the speed reached day by day, the calls missed most.
#pragma once

#include <string>

#include "seams/progress_window.h"

struct sqlite3;

namespace kl {

inline constexpr int kBestRunsShown = 10;
inline constexpr int kMissedCallsShown = 10;

// The test in `language` as the window shows it; `db` nullptr: no record.
// Throws RecordFailure.
platform::ProgressCallsigns progressCallsigns(sqlite3* db, int language);

// The runs and the calls beside the answers' CSV at `answersPath`, as
// NAME-callsign-runs.csv and NAME-callsign-calls.csv, when the record holds
// a run; each replaces its file whole. Returns what the status line adds
// ("" when there is no run), or a failure that begins "The export failed".
std::string exportCallsigns(sqlite3* db, const std::string& answersPath);

}  // namespace kl
