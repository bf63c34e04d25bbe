// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/pileup_log.h"

#include <algorithm>
#include <cctype>

namespace kl {
namespace {

constexpr std::size_t kLongestCall = 32;  // a longer "call" is near none

std::string folded(const std::string& call) {
  std::string s;
  for (char c : call)
    if (c != ' ') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The fewest edits from `station` to `logged`, a "?" of the log standing for
// any one character at no cost.
int editsWithWildcards(const std::string& logged, const std::string& station) {
  const std::size_t n = logged.size(), m = station.size();
  std::vector<int> row(m + 1), next(m + 1);
  for (std::size_t j = 0; j <= m; ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    next[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= m; ++j) {
      const bool same = logged[i - 1] == '?' || logged[i - 1] == station[j - 1];
      next[j] = std::min({row[j - 1] + (same ? 0 : 1), row[j] + 1, next[j - 1] + 1});
    }
    std::swap(row, next);
  }
  return row[m];
}

}  // namespace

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
  check.qsos.reserve(log.size());
  std::vector<bool> matched(stations.size(), false);
  std::vector<std::string> calls;
  for (const WorkedStation& s : stations) calls.push_back(folded(s.call));

  // First the calls logged as they are: a station's first QSO is judged by
  // its exchange, any later one is a duplicate. A busted call of another
  // QSO never takes a station that the log holds right.
  for (const LoggedQso& q : log) {
    CheckedQso c;
    c.logged = q;
    const std::string call = folded(q.call);
    for (std::size_t k = 0; k < stations.size(); ++k) {
      if (!stations[k].gaveExchange || calls[k] != call) continue;
      c.station = static_cast<int>(k);
      c.fields = judgeExchange(stations[k].exchange, q.exchange);
      if (matched[k]) {
        c.verdict = QsoVerdict::Duplicate;
      } else {
        c.verdict = allRight(c.fields) ? QsoVerdict::Right : QsoVerdict::BustedExchange;
        matched[k] = true;
      }
      break;
    }
    check.qsos.push_back(c);
  }

  // Then the rest: the nearest station not yet matched within one edit (a
  // "?" matching any character), the first of equals.
  for (CheckedQso& c : check.qsos) {
    if (c.station >= 0) continue;
    const std::string call = folded(c.logged.call);
    if (call.empty() || call.size() > kLongestCall) continue;
    int best = -1, fewest = 2;
    for (std::size_t k = 0; k < stations.size(); ++k) {
      if (!stations[k].gaveExchange || matched[k]) continue;
      const std::size_t a = call.size(), b = calls[k].size();
      if ((a > b ? a - b : b - a) > 1) continue;
      const int edits = editsWithWildcards(call, calls[k]);
      if (edits < fewest) fewest = edits, best = static_cast<int>(k);
    }
    if (best < 0) continue;
    matched[static_cast<std::size_t>(best)] = true;
    c.station = best;
    c.verdict = QsoVerdict::BustedCall;
    c.fields = judgeExchange(stations[static_cast<std::size_t>(best)].exchange, c.logged.exchange);
  }

  for (const CheckedQso& c : check.qsos) {
    switch (c.verdict) {
      case QsoVerdict::Right: ++check.right; break;
      case QsoVerdict::BustedCall: ++check.bustedCall; break;
      case QsoVerdict::BustedExchange: ++check.bustedExchange; break;
      case QsoVerdict::NotInLog: ++check.notInLog; break;
      case QsoVerdict::Duplicate: ++check.duplicates; break;
    }
  }
  if (runSeconds > 0) check.ratePerHour = check.right * 3600.0 / runSeconds;
  return check;
}

}  // namespace kl
