// SPDX-License-Identifier: GPL-3.0-or-later
// The record as CSV: one answer a row, UTF-8, for a spreadsheet or a script.
#pragma once

#include <string>

struct sqlite3;

namespace kl {

// A header row, then every answer oldest first, each row ended by CR LF:
//   time,language,tempo,expected,typed,verdict,replays,reaction_ms
//   2026-12-20 10:00:03,JAPANESE,140,ﾇ,ﾒ,wrong,1,412
// Characters are written as they sound (half-width kana); a field holding a
// comma, a quote or a control character, or a blank at either end, is quoted. An unknown
// reaction time is an empty field. Throws RecordFailure.
std::string answersCsv(sqlite3* db);

// One field, quoted when it needs to be.
std::string csvField(const std::string& utf8);

}  // namespace kl
