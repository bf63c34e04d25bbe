// SPDX-License-Identifier: GPL-3.0-or-later
// EXCHANGE COPY's answers kept in the practice record as they are given:
// at once, or, while another program holds the record, with the next one
// that can be written (in memory until then). A record that cannot be used
// is said once (the recorder's box) and the run goes on.
#pragma once

#include <optional>

#include "record/exchange_store.h"

namespace kl {

// Keeps one, its time of answer filled in. Nothing when the record is off.
void recordExchangeAnswer(ExchangeAnswer answer);
// The newest of `language` in the lesson's record, for the next run's form;
// nothing without one.
std::optional<ExchangeAnswer> lastRecordedExchange(int language);
// Answers not yet written (another program holds the record).
std::size_t exchangeAnswersWaiting();
// For tests: forgets them.
void resetExchangeRecord();

}  // namespace kl
