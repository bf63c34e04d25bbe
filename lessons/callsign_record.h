// SPDX-License-Identifier: GPL-3.0-or-later
// The callsign speed test's run kept in the practice record as it goes: the
// run's row when it begins, each call as it is answered, the run's score
// after each. While another program holds the record the rows wait in
// memory and go in, in order, at the next write; a record that cannot be
// used is said once (the recorder's box) and the run goes on.
#pragma once

#include <string>
#include <vector>

#include "record/callsign_store.h"

namespace kl {

class CallsignRunRecord {
 public:
  // `run` as it begins (language, length, speeds, settings).
  explicit CallsignRunRecord(const CallsignRunRow& run);
  // One answered call; `run` its counts and score with it.
  void addCall(const CallsignCallRow& call, const CallsignRunRow& run);
  // Rows that could not be written yet (another program holds the record).
  std::size_t waiting() const { return calls_.size() + (runWritten_ ? 0 : 1); }

 private:
  void write();
  CallsignRunRow run_;
  std::vector<CallsignCallRow> calls_;  // not yet written, oldest first
  bool runWritten_ = false;
};

// The calls of `language` to come back, and the settings of its last run;
// nothing when there is no record (or it cannot be read now).
struct CallsignHistory {
  std::vector<std::string> comeBack;
  std::optional<CallsignRunRow> last;
};
CallsignHistory readCallsignHistory(int language);

}  // namespace kl
