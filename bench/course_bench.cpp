// SPDX-License-Identifier: GPL-3.0-or-later
// What one question of the course costs with a full record: the course's
// place read with the learner's recent answers (once, when the course
// starts), then per question the next character chosen and its answer
// written (the answer row synced, the course's memory and gate updated, a
// character added written too).
//
//   keylark_bench_course [answers] [folder]   (default 100000, the system's temporary folder)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/record_fill.h"
#include "lessons/course_record.h"
#include "lessons/course_state.h"
#include "record/recorder.h"
#include "runtime/basic.h"

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double percentile(std::vector<double> ms, double p) {
  std::sort(ms.begin(), ms.end());
  return ms[static_cast<std::size_t>(p * static_cast<double>(ms.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const int answers = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::filesystem::path base = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("keylark-bench-course-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "keylark.db").string();
  {
    kl::RecordDb db = kl::openRecord(path);
    kl::bench::fillRecord(db.get(), answers);
  }
  kl::seedRandom(20261220);
  kl::recorder.path = path;

  const double loadStart = nowMs();
  kl::loadCourse(1);
  const double loadMs = nowMs() - loadStart;
  // A learner twenty characters in, as most of a course is spent.
  for (int i = 0; i < 2000 && kl::courseOf(1).learnt.size() < 20; ++i) {
    const std::uint8_t c = kl::nextQuestion(1);
    kl::courseAnswered(1, {c, c, true, 400}, "2026-12-20");
  }

  std::vector<double> choose, write;
  kl::recordPassStart();
  for (int i = 0; i < 300; ++i) {
    const double start = nowMs();
    const std::uint8_t c = kl::nextQuestion(1);
    const double chosen = nowMs();
    const std::string asked(1, static_cast<char>(c));
    const bool right = i % 10 != 0;
    kl::recordSounded();
    const std::optional<int> reactionMs = kl::recordAnswer(asked, right ? asked : "E", right);
    kl::courseAnswer(1, {c, static_cast<std::uint8_t>(right ? c : 'E'), right, reactionMs ? reactionMs : 450});
    const double written = nowMs();
    choose.push_back(chosen - start);
    write.push_back(written - chosen);
  }
  std::printf("record: %d answers; course read with its %zu recent answers in %.2f ms; %zu characters learnt\n",
              answers, kl::courseOf(1).history.size(), loadMs, kl::courseOf(1).learnt.size());
  std::printf("next question chosen:          median %6.3f ms, 99th %6.3f ms, max %6.3f ms\n",
              percentile(choose, 0.5), percentile(choose, 0.99), percentile(choose, 1));
  std::printf("answer written (synced) + gate: median %6.3f ms, 99th %6.3f ms, max %6.3f ms\n",
              percentile(write, 0.5), percentile(write, 0.99), percentile(write, 1));
  std::vector<double> both;
  for (std::size_t i = 0; i < choose.size(); ++i) both.push_back(choose[i] + write[i]);
  std::printf("both:                          median %6.3f ms, 99th %6.3f ms, max %6.3f ms\n",
              percentile(both, 0.5), percentile(both, 0.99), percentile(both, 1));
  kl::resetRecorder();
  std::filesystem::remove_all(folder);
  return 0;
}
