// SPDX-License-Identifier: GPL-3.0-or-later
// The pileup's log checked at the end of a run against what the stations
// really sent, as a contest's log checker does.
#pragma once

#include <string>
#include <vector>

#include "lessons/contest_exchange.h"

namespace kl {

// One QSO as the learner logged it ("TU" after the exchange).
struct LoggedQso {
  std::string call;      // as typed, a to z folded
  std::string exchange;  // as typed, blank-separated fields
  int atSeconds = 0;     // [s] from the run's start
  int repeats = 0;       // AGN? asked of it
};

// A station of the run and what it really sent to the learner.
struct WorkedStation {
  std::string call;
  Exchange exchange;
  bool gaveExchange = false;  // it heard its call and sent its exchange
};

enum class QsoVerdict { Right, BustedCall, BustedExchange, NotInLog, Duplicate };
// "right", "busted call", "busted exchange", "not in log", "duplicate"
const char* verdictName(QsoVerdict verdict);

struct CheckedQso {
  LoggedQso logged;
  QsoVerdict verdict = QsoVerdict::NotInLog;
  int station = -1;                   // index into the stations; -1 none
  std::vector<FieldVerdict> fields;   // the exchange judged, when a station was matched
};

struct LogCheck {
  std::vector<CheckedQso> qsos;       // in the log's order
  int right = 0, bustedCall = 0, bustedExchange = 0, notInLog = 0, duplicates = 0;
  double ratePerHour = 0;             // right QSOs an hour of `runSeconds`
};

// Each logged QSO: a call that is a station's that gave its exchange is
// right when the exchange is, a busted exchange otherwise; a call near one
// such station's (one edit, or a `?` for a character) that the log has not
// already matched, a busted call; the same station logged again, a
// duplicate; anything else not in the log (no station of that call worked
// the learner).
LogCheck checkLog(const std::vector<LoggedQso>& log, const std::vector<WorkedStation>& stations, int runSeconds);

}  // namespace kl
