// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progress_pileup.h"

#include <cstdio>
#include <filesystem>

#include "record/pileup_store.h"
#include "runtime/text.h"
#include "seams/files.h"

namespace kl {

platform::ProgressPileup progressPileup(sqlite3* db, int language) {
  platform::ProgressPileup view;
  if (db) {
    for (const PileupRunRow& r : bestPileupRuns(db, language, kBestPileupRunsShown))
      view.best.push_back({r.startedAt, r.right, r.logged, r.ratePerHour, r.callers, r.ranSeconds, r.bustedCall,
                           r.bustedExchange, r.notInLog, r.duplicates});
    for (const PileupDay& d : pileupDays(db, language)) {
      platform::ProgressPileupDay day;
      if (std::sscanf(d.day.c_str(), "%4d-%2d-%2d", &day.year, &day.month, &day.day) != 3 || day.month < 1 ||
          day.month > 12 || day.day < 1 || day.day > 31)
        continue;  // a time that is no date (a file written by hand)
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

namespace {

// NAME.csv -> NAME-what.csv beside it.
std::string besidePath(const std::string& answersPath, const char* what) {
  std::filesystem::path p(answersPath);
  const std::string stem = p.extension() == ".csv" ? p.stem().string() : p.filename().string();
  return (p.parent_path() / (stem + "-" + what + ".csv")).string();
}

bool writeWhole(const std::string& path, const std::string& text, std::string* message) {
  std::string temporary;
  return platform::createFileBeside(path, text, &temporary, message) == 0 &&
         platform::replaceFile(temporary, path, message) == 0;
}

}  // namespace

std::string exportPileup(sqlite3* db, const std::string& answersPath) {
  const int runs = pileupRunCount(db);
  if (runs == 0) return "";
  const std::string runsPath = besidePath(answersPath, "pileup-runs"), qsosPath = besidePath(answersPath, "pileup-qsos");
  std::string message;
  if (!writeWhole(runsPath, pileupRunsCsv(db), &message) || !writeWhole(qsosPath, pileupQsosCsv(db), &message))
    return "The export failed: " + cp932FromUtf8(message);
  return " " + std::to_string(runs) + (runs == 1 ? " pileup run" : " pileup runs") + " to " +
         cp932FromUtf8(std::filesystem::path(runsPath).filename().string()) + " and " +
         cp932FromUtf8(std::filesystem::path(qsosPath).filename().string()) + ".";
}

}  // namespace kl
