// SPDX-License-Identifier: GPL-3.0-or-later
// What the callsign speed test does between a call's Enter and the next
// call's sound, on a real record file with a long history of runs:
//   - the run's calls chosen at its start (the calls to come back read from
//     the record, the rest drawn);
//   - one copy judged and scored;
//   - the call written with the run's new score in one synced transaction.
// The run's own spacing (kBetweenCallsMs) absorbs all of it; the target is
// that none leaves a gap over 50 ms beyond it.
//
//   keylark_bench_callsign_step [runs] [folder]   (default 400 runs of 50 calls, the system's temporary folder)
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lessons/callsign_run.h"
#include "lessons/callsign_score.h"
#include "lessons/callsign_test.h"
#include "record/callsign_store.h"
#include "record/record_db.h"

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Timing {
  double medianMs, p99Ms, maxMs;
};

Timing timingOf(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 400;
  const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  const std::string path = (folder / ("keylark-callsign-bench-" + std::to_string(getpid()) + ".db")).string();
  std::filesystem::remove(path);
  kl::RecordDb db = kl::openRecord(path);
  // The history: runs of 50 calls, every fifth missed.
  kl::execute(db.get(), "BEGIN", "fill");
  for (int r = 0; r < runs; ++r) {
    kl::CallsignRunRow run{0, "2026-12-01 10:00:00", 1, 50, 50, 100, 10, 150, 3000, false};
    run.id = kl::addCallsignRun(db.get(), run);
    const std::vector<kl::RunCall> calls = kl::chooseRunCalls(50, 1, {}, static_cast<std::uint64_t>(r + 1));
    for (int i = 0; i < 50; ++i)
      kl::addCallsignCall(db.get(), {run.id, i + 1, "2026-12-01 10:00:00", calls[static_cast<std::size_t>(i)].call,
                                     calls[static_cast<std::size_t>(i)].call, 120, i % 5 == 0 ? 1 : 0, 60, false,
                                     false, 400});
  }
  kl::execute(db.get(), "COMMIT", "fill");

  std::vector<double> choose, judge, write;
  kl::CallsignRunRow run{0, "2027-01-04 03:00:00", 1, 50, 0, 100, 10, 0, 0, false};
  run.id = kl::addCallsignRun(db.get(), run);
  for (int trial = 0; trial < 20; ++trial) {
    const double t0 = nowMs();
    const std::vector<kl::RunCall> calls =
        kl::chooseRunCalls(50, 1, kl::callsToComeBack(db.get(), 1), static_cast<std::uint64_t>(trial + 7));
    choose.push_back(nowMs() - t0);
    for (int i = 0; i < 50; ++i) {
      const std::string& call = calls[static_cast<std::size_t>(i)].call;
      const double t1 = nowMs();
      const kl::CallCopy copy = kl::judgeCallCopy(call, call + "X");
      const int points = kl::callPoints(copy.length, 120, copy.errors, false);
      judge.push_back(nowMs() - t1);
      const double t2 = nowMs();
      kl::execute(db.get(), "BEGIN IMMEDIATE", "write");
      kl::addCallsignCall(db.get(), {run.id, i + 1, "2027-01-04 03:00:00", call, call + "X", 120, copy.errors, points,
                                     false, false, 400});
      run.callsAnswered = i + 1;
      run.score += points;
      kl::updateCallsignRun(db.get(), run);
      kl::execute(db.get(), "COMMIT", "write");
      write.push_back(nowMs() - t2);
    }
  }
  const Timing c = timingOf(choose), j = timingOf(judge), w = timingOf(write);
  std::printf("record of %d runs (%d calls) in %s\n", runs + 21, runs * 50 + 1000, folder.c_str());
  std::printf("choose a run's calls (due calls read): median %.2f ms, max %.2f ms\n", c.medianMs, c.maxMs);
  std::printf("judge and score a copy:                median %.4f ms, max %.4f ms\n", j.medianMs, j.maxMs);
  std::printf("write a call and the run's score:     median %.2f ms, 99th percentile %.2f ms, max %.2f ms (%zu writes)\n",
              w.medianMs, w.p99Ms, w.maxMs, write.size());
  std::printf("within the %d ms between calls, with 50 ms to spare: %s\n", kl::kBetweenCallsMs,
              c.maxMs < kl::kBetweenCallsMs + 50 && j.maxMs + w.maxMs < kl::kBetweenCallsMs + 50 ? "yes" : "NO");
  db.reset();
  std::filesystem::remove(path);
  return 0;
}
