// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the store is written: its tables, as one step of the
// record's schema.
#include "record/qso_store.h"

namespace kl {

const char* const kQsoTablesSql =
    "CREATE TABLE qso_copies (id INTEGER PRIMARY KEY);";
const char* const kQsoTables[1] = {"qso_copies"};

}  // namespace kl
