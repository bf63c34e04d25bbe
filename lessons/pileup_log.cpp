// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the log check is written: exact calls only.
#include "lessons/pileup_log.h"

namespace kl {

const char* verdictName(QsoVerdict verdict) {
  switch (verdict) {
    case QsoVerdict::Right: return "right";
    case QsoVerdict::BustedCall: return "busted call";
    case QsoVerdict::BustedExchange: return "busted exchange";
    case QsoVerdict::NotInLog: return "not in log";
    case QsoVerdict::Duplicate: return "duplicate";
  }
  return "";
}

LogCheck checkLog(const std::vector<LoggedQso>& log, const std::vector<WorkedStation>& stations, int runSeconds) {
  LogCheck check;
  for (const LoggedQso& q : log) {
    CheckedQso c{q};
    for (std::size_t k = 0; k < stations.size(); ++k)
      if (stations[k].call == q.call && stations[k].gaveExchange) c.station = static_cast<int>(k);
    if (c.station >= 0) {
      c.fields = judgeExchange(stations[static_cast<std::size_t>(c.station)].exchange, q.exchange);
      c.verdict = allRight(c.fields) ? QsoVerdict::Right : QsoVerdict::BustedExchange;
    }
    (c.verdict == QsoVerdict::Right ? check.right : c.verdict == QsoVerdict::BustedExchange ? check.bustedExchange : check.notInLog)++;
    check.qsos.push_back(c);
  }
  if (runSeconds > 0) check.ratePerHour = check.right * 3600.0 / runSeconds;
  return check;
}

}  // namespace kl
