// SPDX-License-Identifier: GPL-3.0-or-later
// EXCHANGE COPY's part of the practice record: every exchange sounded, as
// sent and as typed, judged field by field.
#pragma once

struct sqlite3;

namespace kl {

// The record's tables for the drill, one step of the record's schema.
extern const char* const kExchangeTablesSql;
extern const char* const kExchangeTables[1];

}  // namespace kl
