// SPDX-License-Identifier: GPL-3.0-or-later
// A copied QSO into the lesson's record, waiting in memory while another
// program holds it. Apart from the store, which a tool without the
// recorder (the CSV fuzz target) builds the schema with.
#include "record/qso_store.h"

#include "record/recorder.h"
#include "record/waiting_rows.h"

namespace kl {
namespace {

std::vector<QsoCopyRow> unwritten;  // kept while another program holds the record, oldest first

}  // namespace

void recordQsoCopy(QsoCopyRow copy) {
  copy.copiedAt = recordTimeText(platform::localNow());
  unwritten.push_back(std::move(copy));
  writeOrKeep(unwritten, &addQsoCopy);
}

void resetQsoStore() { unwritten.clear(); }

}  // namespace kl
