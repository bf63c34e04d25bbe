// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the store is written: its tables, as one step of the
// record's schema.
#include "record/pileup_store.h"

namespace kl {

const char* const kPileupTablesSql =
    "CREATE TABLE pileup_runs (id INTEGER PRIMARY KEY);"
    "CREATE TABLE pileup_qsos (id INTEGER PRIMARY KEY);";
const char* const kPileupTables[2] = {"pileup_runs", "pileup_qsos"};

}  // namespace kl
