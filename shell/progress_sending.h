// SPDX-License-Identifier: GPL-3.0-or-later
// Sending's part of the progress window and of the CSV export: per
// character its accuracy, its timing's spread and whether the sending gate
// calls it sendable; the confusions sent most, with what the fist did; and
// the speed and the dah:dit ratio day by day.
#pragma once

#include <string>

#include "seams/progress_window.h"

struct sqlite3;

namespace kl {

inline constexpr int kSendConfusionsShown = 10;

// Sending in `language` as the window shows it; `db` nullptr: no record.
// Throws RecordFailure.
platform::ProgressSending progressSending(sqlite3* db, int language);

// The sending gate set in the window, checked against its bounds and kept
// in the record; the status line's text.
std::string setSendGateFromProgress(sqlite3* db, int language, int accuracyPercent, int spreadLimitPercent);

// Every character sent, as NAME-sending.csv beside the answers' CSV at
// `answersPath`, when the record holds one; it replaces its file whole.
// Returns what the status line adds ("" when nothing was sent), or a
// failure that begins "The export failed".
std::string exportSending(sqlite3* db, const std::string& answersPath);

// The sends as CSV (UTF-8, CRLF), oldest first.
std::string sendingCsv(sqlite3* db);

}  // namespace kl
