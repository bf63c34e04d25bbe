// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/pileup_result.h"

#include <cmath>
#include <cstdio>

namespace kl {
namespace {

// Turns a checked log and the run's outcome into the text shown at the end and into the rows for
// the record. Both results read the same LogCheck, so list and record agree. A QSO's station is an
// index into outcome.stations, so the check must have been made from that same outcome.
constexpr std::size_t kOneColumnQsos = 12;  // QSOs the display shows one under the other

std::string stationSent(const CheckedQso& q, const PileupRunOutcome& outcome) {
  // A QSO that matched no station has index -1, which must not reach the vector.
  if (q.station < 0) return {};
  const WorkedStation& s = outcome.stations[static_cast<std::size_t>(q.station)];
  return s.call + " " + exchangeValues(s.exchange);
}

}  // namespace

std::string pileupResultText(const LogCheck& check, const PileupRunOutcome& outcome) {
  char head[160];
  // Seconds are padded to two digits: a run of 125 seconds reads 2:05.
  std::snprintf(head, sizeof head, "%d QSOs in %d:%02d   %d right   %.0f QSOs/hour%s", static_cast<int>(check.qsos.size()),
                outcome.ranSeconds / 60, outcome.ranSeconds % 60, check.right, std::round(check.ratePerHour),
                outcome.ended ? "   (ended by Esc)" : "");
  char figures[160];
  std::snprintf(figures, sizeof figures, "busted call %d   busted exchange %d   not in log %d   duplicates %d",
                check.bustedCall, check.bustedExchange, check.notInLog, check.duplicates);
  std::string text = std::string(head) + "\r" + figures + "\r";
  // One column while it fits the display, what a wrong QSO's station sent
  // beside it; a longer log in two, what was sent under them.
  const bool twoColumns = check.qsos.size() > kOneColumnQsos;
  std::vector<std::string> entries, sent;
  for (std::size_t i = 0; i < check.qsos.size(); ++i) {
    const CheckedQso& q = check.qsos[i];
    char entry[160];
    // Each width is also a cut, so a long call or exchange cannot push the second column out of
    // line; the verdict is padded for the same reason.
    if (twoColumns)
      std::snprintf(entry, sizeof entry, "%2d %-10.10s %-10.10s %-15s", static_cast<int>(i) + 1, q.logged.call.c_str(),
                    q.logged.exchange.c_str(), verdictName(q.verdict));
    else
      std::snprintf(entry, sizeof entry, "%2d %-12.12s %-14.14s %s", static_cast<int>(i) + 1, q.logged.call.c_str(),
                    q.logged.exchange.c_str(), verdictName(q.verdict));
    std::string e = entry;
    // Busted QSOs and duplicates have a matched station to show; one not in the log has none and
    // gets its verdict alone.
    if (q.verdict != QsoVerdict::Right && q.station >= 0) {
      // The number repeats the QSO's place in the list, since in two columns this text stands
      // apart from its entry.
      const std::string really = std::to_string(i + 1) + " " + stationSent(q, outcome);
      if (twoColumns)
        sent.push_back(really);
      else
        e += "  (sent " + stationSent(q, outcome) + ")";
    }
    entries.push_back(e);
  }
  // Rounded up so that an odd count fits: 13 entries make 7 rows.
  const std::size_t rows = twoColumns ? (entries.size() + 1) / 2 : entries.size();
  for (std::size_t r = 0; r < rows; ++r) {
    std::string line = entries[r];
    // The list reads down, then across: with 13 entries, row 0 pairs entries 0 and 7, while row 6
    // would need entry 13 and stays single.
    if (twoColumns && r + rows < entries.size()) line += "  " + entries[r + rows];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // The break comes before each row, so with the one ending the figures it leaves a blank line
    // above the list.
    text += "\r" + line;
  }
  if (!sent.empty()) {
    text += "\r\rSent:";
    for (std::size_t i = 0; i < sent.size(); ++i) text += (i ? ",  " : " ") + sent[i];
  }
  if (!outcome.notWorked.empty()) {
    text += "\r\rCalling, not worked:";
    for (const std::string& call : outcome.notWorked) text += " " + call;
  }
  return text;
}

// The run arrives by value with its start and settings already filled in; only the results are
// added here. The QSO rows share one loggedAt and differ by position and atSeconds.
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
    // Without a matched station, stationCall and stationExchange keep their defaults.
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
