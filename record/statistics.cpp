// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/statistics.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <utility>

#include "runtime/basic.h"
#include "record/record_db.h"

namespace kl {
namespace {

struct Tally {
  int answers = 0;
  int right = 0;
  std::vector<int> reactions;  // [ms] of the right answers
};

std::optional<int> medianOfUnsorted(std::vector<int>& values) {
  std::sort(values.begin(), values.end());
  return medianOf(values);
}

}  // namespace

double accuracyOf(int right, int answers) { return answers > 0 ? static_cast<double>(right) / answers : 0.0; }

std::optional<int> medianOf(const std::vector<int>& sorted) {
  if (sorted.empty()) return std::nullopt;
  const std::size_t n = sorted.size();
  if (n % 2 == 1) return sorted[n / 2];
  return static_cast<int>(roundHalfAway((static_cast<double>(sorted[n / 2 - 1]) + sorted[n / 2]) / 2));
}

ProgressFigures progressFigures(sqlite3* db, int language, Period period, const std::string& today) {
  // One pass over the period's answers; the index on (language, answered_at)
  // finds them. Medians need the values themselves, so the sums are ours.
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT expected, typed, right, reaction_ms, answered_at FROM answers"
                         " WHERE language = ?1 AND answered_at >= CASE ?3 WHEN 0 THEN ?2"
                         " WHEN 1 THEN date(?2, '-6 days') ELSE '' END",
                         -1, &stmt, nullptr) != SQLITE_OK)
    failRecord(db, "cannot be read");
  sqlite3_bind_int(stmt, 1, language);
  sqlite3_bind_text(stmt, 2, today.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(stmt, 3, static_cast<int>(period));

  ProgressFigures figures;
  std::array<Tally, 256> byCharacter;
  std::map<std::string, Tally> byDay;
  std::map<std::pair<int, int>, int> confusions;
  std::string lastDay;
  Tally* dayTally = nullptr;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const int expected = sqlite3_column_int(stmt, 0) & 0xFF;
    const int typed = sqlite3_column_int(stmt, 1) & 0xFF;
    const bool right = sqlite3_column_int(stmt, 2) != 0;
    // A negative time, which older versions kept for a key typed before the
    // mark ended, is no reaction.
    const int reaction = sqlite3_column_int(stmt, 3);
    const bool timed = sqlite3_column_type(stmt, 3) != SQLITE_NULL && reaction >= 0;
    const unsigned char* dayText = sqlite3_column_text(stmt, 4);
    // "YYYY-MM-DD HH:MM:SS": the day is the first ten characters.
    const std::string_view day = std::string_view(dayText ? reinterpret_cast<const char*>(dayText) : "").substr(0, 10);
    // The rows of one day mostly come together: look the day up only when it changes.
    if (!dayTally || day != lastDay) {
      lastDay = day;
      dayTally = &byDay[lastDay];
    }
    Tally& c = byCharacter[expected];
    Tally& d = *dayTally;
    ++figures.answers;
    for (Tally* t : {&c, &d}) {
      ++t->answers;
      if (right) {
        ++t->right;
        if (timed) t->reactions.push_back(reaction);
      }
    }
    if (!right) ++confusions[{expected, typed}];
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");

  for (int code = 0; code < 256; ++code) {
    Tally& t = byCharacter[code];
    if (t.answers == 0) continue;
    figures.characters.push_back({static_cast<std::uint8_t>(code), t.answers, t.right, medianOfUnsorted(t.reactions)});
  }
  for (auto& [day, t] : byDay) figures.days.push_back({day, t.answers, t.right, medianOfUnsorted(t.reactions)});

  for (const auto& [pair, count] : confusions)
    figures.confusions.push_back({static_cast<std::uint8_t>(pair.first), static_cast<std::uint8_t>(pair.second), count});
  // Most frequent first; equal counts in the order of the characters.
  std::stable_sort(figures.confusions.begin(), figures.confusions.end(),
                   [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
  if (figures.confusions.size() > kMostConfusions) figures.confusions.resize(kMostConfusions);
  return figures;
}

std::string weakestCharacters(const ProgressFigures& figures, std::size_t most) {
  std::vector<const CharacterFigures*> candidates;
  for (const CharacterFigures& c : figures.characters)
    if (c.character > 32 && c.character != 127 && c.answers > 0) candidates.push_back(&c);
  std::sort(candidates.begin(), candidates.end(), [](const CharacterFigures* a, const CharacterFigures* b) {
    // a.right / a.answers < b.right / b.answers, in whole numbers.
    const long long left = static_cast<long long>(a->right) * b->answers;
    const long long rightSide = static_cast<long long>(b->right) * a->answers;
    if (left != rightSide) return left < rightSide;
    if (a->medianReactionMs != b->medianReactionMs) {
      if (!a->medianReactionMs) return true;
      if (!b->medianReactionMs) return false;
      return *a->medianReactionMs > *b->medianReactionMs;
    }
    return a->character < b->character;
  });
  std::string letters;
  for (std::size_t i = 0; i < candidates.size() && i < most; ++i) letters.push_back(static_cast<char>(candidates[i]->character));
  return letters;
}

}  // namespace kl
