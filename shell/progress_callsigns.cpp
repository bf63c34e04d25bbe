// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progress_callsigns.h"

#include <cstdio>
#include <filesystem>

#include "record/callsign_store.h"
#include "runtime/text.h"
#include "seams/files.h"

namespace kl {

platform::ProgressCallsigns progressCallsigns(sqlite3* db, int language) {
  platform::ProgressCallsigns view;
  if (db) {
    for (const CallsignRunRow& r : bestCallsignRuns(db, language, kBestRunsShown))
      view.best.push_back({r.startedAt, r.score, r.topLpm, r.callsAnswered, r.callsRight});
    for (const CallsignDay& d : callsignDays(db, language)) {
      platform::ProgressCallsignDay day;
      if (std::sscanf(d.day.c_str(), "%4d-%2d-%2d", &day.year, &day.month, &day.day) != 3 || day.month < 1 ||
          day.month > 12 || day.day < 1 || day.day > 31)
        continue;  // a time that is no date (a file written by hand)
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

std::string exportCallsigns(sqlite3* db, const std::string& answersPath) {
  const int runs = callsignRunCount(db);
  if (runs == 0) return "";
  const std::string runsPath = besidePath(answersPath, "callsign-runs"), callsPath = besidePath(answersPath, "callsign-calls");
  std::string message;
  if (!writeWhole(runsPath, callsignRunsCsv(db), &message) || !writeWhole(callsPath, callsignCallsCsv(db), &message))
    return "The export failed: " + cp932FromUtf8(message);
  return " " + std::to_string(runs) + (runs == 1 ? " callsign run" : " callsign runs") + " to " +
         cp932FromUtf8(std::filesystem::path(runsPath).filename().string()) + " and " +
         cp932FromUtf8(std::filesystem::path(callsPath).filename().string()) + ".";
}

}  // namespace kl
