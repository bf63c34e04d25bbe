// SPDX-License-Identifier: GPL-3.0-or-later
// Fills a practice record with answers and times what the progress window
// asks of it when it opens, and what one answer costs the lesson:
//   - opening the file (schema check) and the figures of one language over
//     today, the last 7 days and all, with the characters to cram;
//   - the CSV export of the whole record;
//   - one answer written in its own transaction (synced), the lesson's cost;
//   - one character sent on the key, the same way, with as many sends as
//     answers already in the record.
//
//   keylark_bench_record [answers] [folder]   (default 100000, the system's temporary folder)
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "record/answers.h"
#include "record/csv_export.h"
#include "record/record_db.h"
#include "record/send_store.h"
#include "record/statistics.h"
#include "bench/record_fill.h"

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Timing {
  double medianMs, maxMs;
};

template <class Body>
Timing timed(int runs, Body&& body) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const double start = nowMs();
    body();
    ms.push_back(nowMs() - start);
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int answers = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::filesystem::path base = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("keylark-bench-record-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "keylark.db").string();

  const double fillStart = nowMs();
  {
    kl::RecordDb db = kl::openRecord(path);
    kl::bench::fillRecord(db.get(), answers);
  }
  std::printf("record: %d answers over 365 days, %.1f MB, filled in %.0f ms (one transaction)\n", answers,
              static_cast<double>(std::filesystem::file_size(path)) / 1e6, nowMs() - fillStart);

  const char* names[] = {"today", "last 7 days", "all"};
  for (kl::Period period : {kl::Period::Today, kl::Period::Last7Days, kl::Period::All}) {
    int counted = 0;
    std::string cram;
    const Timing t = timed(21, [&] {
      kl::RecordDb db = kl::openRecord(path);
      const kl::ProgressFigures f = kl::progressFigures(db.get(), 1, period, "2026-12-20");
      counted = f.answers;
      cram = kl::weakestCharacters(f);
    });
    std::printf("open + figures, %-11s: median %7.2f ms, max %7.2f ms  (%d answers; cram \"%s\")\n",
                names[static_cast<int>(period)], t.medianMs, t.maxMs, counted, cram.c_str());
  }

  std::size_t csvBytes = 0;
  const Timing csv = timed(5, [&] {
    kl::RecordDb db = kl::openRecord(path);
    csvBytes = kl::answersCsv(db.get()).size();
  });
  std::printf("CSV export of all:          median %7.2f ms, max %7.2f ms  (%.1f MB)\n", csv.medianMs, csv.maxMs,
              static_cast<double>(csvBytes) / 1e6);

  kl::RecordDb db = kl::openRecord(path);
  kl::Answer one;
  one.answeredAt = "2026-12-20 19:00:00";
  one.expected = one.typed = 'E';
  one.right = true;
  one.tempo = 140;
  const Timing write = timed(101, [&] { kl::addAnswer(db.get(), one); });
  std::printf("one answer, own synced transaction: median %6.2f ms, max %6.2f ms\n", write.medianMs, write.maxMs);

  {
    std::vector<kl::SentCharacter> sends(static_cast<std::size_t>(answers));
    std::mt19937_64 draw(20270104);
    for (kl::SentCharacter& s : sends) {
      s.sentAt = "2026-12-20 19:00:00";
      s.intended = static_cast<std::uint8_t>('A' + draw() % 26);
      s.decoded = std::string(1, static_cast<char>(s.intended));
      s.right = true;
      s.marksUnits = {1.02, 2.97, 1.1};
      s.gapsUnits = {0.95, 1.04};
      s.lettersPerMinute = 100;
    }
    kl::addSentCharacters(db.get(), sends);
  }
  kl::SentCharacter sent;
  sent.sentAt = "2026-12-20 19:00:00";
  sent.intended = 'P';
  sent.decoded = "P";
  sent.right = true;
  sent.marksUnits = {1.0, 3.0, 3.0, 1.0};
  sent.gapsUnits = {1.0, 1.0, 1.0};
  sent.lettersPerMinute = 100;
  const Timing sentWrite = timed(101, [&] { kl::addSentCharacter(db.get(), sent); });
  std::printf("one character sent, own synced transaction (%d sends in the record): median %6.2f ms, max %6.2f ms\n",
              kl::sendCount(db.get()), sentWrite.medianMs, sentWrite.maxMs);

  db.reset();
  std::filesystem::remove_all(folder);
  return 0;
}
