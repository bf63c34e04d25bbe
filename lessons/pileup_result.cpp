// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/pileup_result.h"

#include <cmath>
#include <cstdio>

namespace kl {
namespace {

std::string stationSent(const CheckedQso& q, const PileupRunOutcome& outcome) {
  if (q.station < 0) return {};
  const WorkedStation& s = outcome.stations[static_cast<std::size_t>(q.station)];
  return s.call + " " + exchangeValues(s.exchange);
}

}  // namespace

std::string pileupResultText(const LogCheck& check, const PileupRunOutcome& outcome) {
  char head[160];
  std::snprintf(head, sizeof head, "%d QSOs in %d:%02d   %d right   %.0f QSOs/hour%s", static_cast<int>(check.qsos.size()),
                outcome.ranSeconds / 60, outcome.ranSeconds % 60, check.right, std::round(check.ratePerHour),
                outcome.ended ? "   (ended by Esc)" : "");
  char figures[160];
  std::snprintf(figures, sizeof figures, "busted call %d   busted exchange %d   not in log %d   duplicates %d",
                check.bustedCall, check.bustedExchange, check.notInLog, check.duplicates);
  std::string text = std::string(head) + "\r" + figures + "\r";
  for (std::size_t i = 0; i < check.qsos.size(); ++i) {
    const CheckedQso& q = check.qsos[i];
    char entry[160];
    std::snprintf(entry, sizeof entry, "%2d %-12s %-14s %s", static_cast<int>(i) + 1, q.logged.call.substr(0, 12).c_str(),
                  q.logged.exchange.substr(0, 14).c_str(), verdictName(q.verdict));
    text += "\r" + std::string(entry);
    if (q.verdict != QsoVerdict::Right && q.station >= 0) text += "  (sent " + stationSent(q, outcome) + ")";
  }
  if (!outcome.notWorked.empty()) {
    text += "\r\rCalling, not worked:";
    for (const std::string& call : outcome.notWorked) text += " " + call;
  }
  return text;
}

PileupRunRows pileupRunRows(PileupRunRow run, const LogCheck& check, const PileupRunOutcome& outcome,
                            const std::string& loggedAt) {
  PileupRunRows rows;
  run.ranSeconds = outcome.ranSeconds;
  run.logged = static_cast<int>(check.qsos.size());
  run.right = check.right;
  run.bustedCall = check.bustedCall;
  run.bustedExchange = check.bustedExchange;
  run.notInLog = check.notInLog;
  run.duplicates = check.duplicates;
  run.ratePerHour = check.ratePerHour;
  rows.run = run;
  for (std::size_t i = 0; i < check.qsos.size(); ++i) {
    const CheckedQso& q = check.qsos[i];
    PileupQsoRow row;
    row.position = static_cast<int>(i) + 1;
    row.loggedAt = loggedAt;
    row.atSeconds = q.logged.atSeconds;
    row.call = q.logged.call;
    row.exchange = q.logged.exchange;
    if (q.station >= 0) {
      const WorkedStation& s = outcome.stations[static_cast<std::size_t>(q.station)];
      row.stationCall = s.call;
      row.stationExchange = exchangeValues(s.exchange);
    }
    row.verdict = verdictName(q.verdict);
    row.repeats = q.logged.repeats;
    rows.qsos.push_back(row);
  }
  return rows;
}

}  // namespace kl
