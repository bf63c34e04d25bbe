// SPDX-License-Identifier: GPL-3.0-or-later
// Until the record's pileup store defines its writers, these keep the
// program linking: weak, so the store's own take their place as soon as it
// has them. Nothing is kept meanwhile.
#include "record/pileup_store.h"

namespace kl {

[[gnu::weak]] long long addPileupRun(sqlite3*, const PileupRunRow&) { return 0; }
[[gnu::weak]] void addPileupQso(sqlite3*, const PileupQsoRow&) {}

}  // namespace kl
