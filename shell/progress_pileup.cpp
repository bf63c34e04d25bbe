// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progress_pileup.h"

#include "record/pileup_store.h"
#include "shell/progress_files.h"

namespace kl {

platform::ProgressPileup progressPileup(sqlite3* db, int language) {
  platform::ProgressPileup view;
  if (db) {
    for (const PileupRunRow& r : bestPileupRuns(db, language, kBestPileupRunsShown))
      view.best.push_back({r.startedAt, r.right, r.logged, r.ratePerHour, r.callers, r.ranSeconds, r.bustedCall,
                           r.bustedExchange, r.notInLog, r.duplicates});
    for (const PileupDay& d : pileupDays(db, language)) {
      platform::ProgressPileupDay day;
      if (!recordDay(d.day, day.year, day.month, day.day)) continue;
      day.ratePerHour = d.ratePerHour;
      view.days.push_back(day);
    }
    for (const BustedCall& b : mostBustedCalls(db, language, kBustedCallsShown))
      view.busted.push_back({b.call, b.logged, b.busted});
  }
  if (view.best.empty())
    view.notice = std::string("No pileup in ") + (language == 2 ? "JAPANESE" : "ENGLISH") +
                  " recorded yet. Choose MENU > \"PILEUP\": your best runs, your rate day by day and the calls "
                  "you bust are shown here.";
  return view;
}

std::string exportPileup(sqlite3* db, const std::string& answersPath) {
  const int runs = pileupRunCount(db);
  if (runs == 0) return "";
  const CsvFile files[] = {{csvBeside(answersPath, "pileup-runs"), pileupRunsCsv(db)},
                           {csvBeside(answersPath, "pileup-qsos"), pileupQsosCsv(db)}};
  return exportCsvFiles(runs, "pileup run", files, 2);
}

}  // namespace kl
