// Fills a practice record with answers and times what the progress window
// asks of it when it opens, and what one answer costs the lesson:
//   - opening the file (schema check) and the figures of one language over
//     today, the last 7 days and all, with the characters to cram;
//   - the CSV export of the whole record;
//   - one answer written in its own transaction (synced), the lesson's cost.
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
#include "record/statistics.h"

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

// A year of practice: every day of 365 a share of the answers, ending today,
// over the 26 letters, 10 digits and 8 signs of an English pass; a few
// characters are weak (lower accuracy, slower), every tenth answer follows a
// replay, reaction times log-normal around 600 ms.
void fill(sqlite3* db, int answers) {
  const std::string pool = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/()+=";
  std::mt19937 random(20261220);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::uniform_real_distribution<double> chance(0, 1);
  std::lognormal_distribution<double> reaction(std::log(600.0), 0.45);
  kl::execute(db, "BEGIN", "cannot be written");
  for (int i = 0; i < answers; ++i) {
    const int day = 364 - static_cast<int>(static_cast<long long>(i) * 365 / answers);  // days before today
    const char c = pool[pick(random)];
    const bool weak = c == 'H' || c == '5' || c == 'V' || c == 'Y' || c == '?';
    kl::Answer a;
    const int seconds = 18 * 3600 + (i % 3600);
    char at[32];
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 20 - day;
    t.tm_hour = seconds / 3600;
    t.tm_min = seconds / 60 % 60;
    t.tm_sec = seconds % 60;
    timegm(&t);  // normalises the day
    std::strftime(at, sizeof at, "%Y-%m-%d %H:%M:%S", &t);
    a.answeredAt = at;
    a.language = 1;
    a.tempo = 140;
    a.expected = static_cast<std::uint8_t>(c);
    a.right = chance(random) > (weak ? 0.35 : 0.08);
    a.typed = a.right ? a.expected : static_cast<std::uint8_t>(pool[pick(random)]);
    if (a.typed == a.expected) a.right = true;
    a.replays = i % 10 == 0 ? 1 : 0;
    a.reactionMs = static_cast<int>(reaction(random) * (weak ? 1.6 : 1.0));
    kl::addAnswer(db, a);
  }
  kl::execute(db, "COMMIT", "cannot be written");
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
    fill(db.get(), answers);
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

  db.reset();
  std::filesystem::remove_all(folder);
  return 0;
}
