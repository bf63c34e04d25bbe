// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/exchange_record.h"

#include <vector>

#include "record/record_db.h"
#include "record/recorder.h"
#include "record/waiting_rows.h"
#include "seams/clock.h"

namespace kl {
namespace {

std::vector<ExchangeAnswer> unwritten;  // kept while another program holds the record, oldest first

}  // namespace

void recordExchangeAnswer(ExchangeAnswer answer) {
  answer.answeredAt = recordTimeText(platform::localNow());
  unwritten.push_back(std::move(answer));
  writeOrKeep(unwritten, &addExchangeAnswer);
}

std::optional<ExchangeAnswer> lastRecordedExchange(int language) {
  sqlite3* db = recordDatabase();
  if (!db) return std::nullopt;
  try {
    return lastExchangeAnswer(db, language);
  } catch (const RecordFailure& failure) {
    if (!failure.locked) recordFailed(failure);
  }
  return std::nullopt;
}

std::size_t exchangeAnswersWaiting() { return unwritten.size(); }

void resetExchangeRecord() { unwritten.clear(); }

}  // namespace kl
