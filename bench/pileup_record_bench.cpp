// SPDX-License-Identifier: GPL-3.0-or-later
// Times PILEUP's record over a full one: a run and its log written at the
// end of a run, VER > PROGRESS's PILEUP part read (best runs, days, calls
// busted most) and both CSVs written out, each the worst and the median of
// several tries.
//
//   keylark_bench_pileup_record [runs] [qsos a run] [folder]
//   (default 3650 runs of 40 QSOs: ten runs a day for a year; the system's
//   temporary folder)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "record/pileup_store.h"
#include "record/record_db.h"
#include "shell/progress_pileup.h"

namespace {

const char* const kVerdicts[] = {"right", "right", "right", "right", "right", "right", "busted call",
                                 "busted exchange", "not in log", "duplicate"};

kl::PileupRunRow runOf(int n, int qsos) {
  kl::PileupRunRow r;
  char at[32];
  std::snprintf(at, sizeof at, "2026-%02d-%02d %02d:00:00", 1 + n / 10 % 12, 1 + n / 120 % 28, 8 + n % 10);
  r.startedAt = at;
  r.language = 1 + n % 2;
  r.ownCall = "K1ZZ";
  r.callers = 1 + n % 6;
  r.plannedSeconds = r.ranSeconds = 300;
  r.speedLpm = 120;
  r.logged = qsos;
  r.right = qsos * 6 / 10 - n % 3;
  r.bustedCall = r.bustedExchange = r.notInLog = r.duplicates = qsos / 10;
  r.ratePerHour = r.right * 12.0;
  return r;
}

std::vector<kl::PileupQsoRow> qsosOf(int n, int qsos, const std::string& at) {
  std::vector<kl::PileupQsoRow> log;
  for (int i = 0; i < qsos; ++i) {
    const std::string station = "W" + std::to_string((n * 7 + i) % 10) + std::string(1, 'A' + i % 26) + "B";
    const std::string verdict = kVerdicts[i % 10];
    log.push_back({0, i + 1, at, 7 * i, verdict == "busted call" ? station + "X" : station, "599 5", station, "599 5",
                   verdict, i % 4 == 0 ? 1 : 0});
  }
  return log;
}

void addRun(sqlite3* db, int n, int qsos) {
  const kl::PileupRunRow run = runOf(n, qsos);
  const long long id = kl::addPileupRun(db, run);
  for (kl::PileupQsoRow& q : qsosOf(n, qsos, run.startedAt)) {
    q.runId = id;
    kl::addPileupQso(db, q);
  }
}

// Median and worst [ms] of `tries` calls.
void time(const char* what, int tries, const std::function<void()>& f) {
  std::vector<double> ms;
  for (int t = 0; t < tries; ++t) {
    const double start = kl::bench::seconds(CLOCK_MONOTONIC);
    f();
    ms.push_back((kl::bench::seconds(CLOCK_MONOTONIC) - start) * 1e3);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %8.2f ms, worst %8.2f ms\n", what, ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3650;
  const int qsos = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
  const std::filesystem::path base = argc > 3 ? std::filesystem::path(argv[3]) : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("keylark-bench-pileup-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    kl::RecordDb db = kl::openRecord((folder / "keylark.db").string());
    // The record filled in one transaction; the timed writes below are as
    // the lesson makes them: a run and its log in one transaction, with full
    // syncs.
    kl::execute(db.get(), "BEGIN", "fill");
    for (int n = 0; n < runs; ++n) addRun(db.get(), n, qsos);
    kl::execute(db.get(), "COMMIT", "fill");
    std::printf("record: %d runs of %d QSOs\n", runs, qsos);
    int next = runs;
    time("a run and its log written (one transaction)", 7, [&] {
      kl::execute(db.get(), "BEGIN IMMEDIATE", "write");
      addRun(db.get(), next++, qsos);
      kl::execute(db.get(), "COMMIT", "write");
    });
    std::size_t shown = 0;
    time("the PILEUP part read (ENGLISH)", 11, [&] {
      const kl::platform::ProgressPileup part = kl::progressPileup(db.get(), 1);
      shown = part.best.size() + part.days.size() + part.busted.size();
    });
    std::printf("  (%zu rows shown)\n", shown);
    std::size_t bytes = 0;
    time("both CSVs built", 5, [&] { bytes = kl::pileupRunsCsv(db.get()).size() + kl::pileupQsosCsv(db.get()).size(); });
    std::printf("  (%zu bytes)\n", bytes);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
