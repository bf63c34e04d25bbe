// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progress_callsigns.h"

#include "record/callsign_store.h"
#include "shell/progress_files.h"

namespace kl {

platform::ProgressCallsigns progressCallsigns(sqlite3* db, int language) {
  platform::ProgressCallsigns view;
  if (db) {
    for (const CallsignRunRow& r : bestCallsignRuns(db, language, kBestRunsShown))
      view.best.push_back({r.startedAt, r.score, r.topLpm, r.callsAnswered, r.callsRight});
    for (const CallsignDay& d : callsignDays(db, language)) {
      platform::ProgressCallsignDay day;
      if (!recordDay(d.day, day.year, day.month, day.day)) continue;
      day.topLpm = d.topLpm;
      view.days.push_back(day);
    }
    for (const MissedCall& m : mostMissedCalls(db, language, kMissedCallsShown))
      view.missed.push_back({m.call, m.sent, m.missed});
  }
  if (view.best.empty())
    view.notice = std::string("No callsign speed test in ") + (language == 2 ? "JAPANESE" : "ENGLISH") +
                  " recorded yet. Choose MENU > \"CALLSIGN SPEED TEST\": its runs, the speed you reach and the "
                  "calls you miss are shown here.";
  return view;
}

std::string exportCallsigns(sqlite3* db, const std::string& answersPath) {
  const int runs = callsignRunCount(db);
  if (runs == 0) return "";
  const CsvFile files[] = {{csvBeside(answersPath, "callsign-runs"), callsignRunsCsv(db)},
                           {csvBeside(answersPath, "callsign-calls"), callsignCallsCsv(db)}};
  return exportCsvFiles(runs, "callsign run", files, 2);
}

}  // namespace kl
