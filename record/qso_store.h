// SPDX-License-Identifier: GPL-3.0-or-later
// QSO COPY's part of the practice record: every QSO sounded, its questions
// and the answers typed, each judged; kept like the course's copy blocks.
#pragma once

struct sqlite3;

namespace kl {

// The record's tables for the drill, one step of the record's schema.
extern const char* const kQsoTablesSql;
extern const char* const kQsoTables[1];

}  // namespace kl
