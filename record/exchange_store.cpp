// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the store is written: its tables, as one step of the
// record's schema.
#include "record/exchange_store.h"

namespace kl {

const char* const kExchangeTablesSql =
    "CREATE TABLE exchange_answers (id INTEGER PRIMARY KEY);";
const char* const kExchangeTables[1] = {"exchange_answers"};

}  // namespace kl
