// SPDX-License-Identifier: GPL-3.0-or-later
// A year of practice for the record's benchmarks.
#pragma once

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <random>
#include <string>

#include "record/answers.h"
#include "record/record_db.h"

namespace kl::bench {

// A year of practice: every day of 365 a share of the answers, ending on
// 2026-12-20,
// over the 26 letters, 10 digits and 8 signs of an English pass; a few
// characters are weak (lower accuracy, slower), every tenth answer follows a
// replay, reaction times log-normal around 600 ms.
inline void fillRecord(sqlite3* db, int answers) {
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

}  // namespace kl::bench
