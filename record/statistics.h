// SPDX-License-Identifier: GPL-3.0-or-later
// What the record says about a learner: per character, per confusion and per
// day, for one language over one period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kl {

enum class Period { Today = 0, Last7Days = 1, All = 2 };  // the last 7 days: today and the 6 before

struct CharacterFigures {
  std::uint8_t character = 0;             // CP932 byte
  int answers = 0;
  int right = 0;
  std::optional<int> medianReactionMs;    // [ms] over the right answers with a known reaction
};

struct Confusion {
  std::uint8_t heard = 0, typed = 0;      // CP932 bytes
  int count = 0;
};

struct DayFigures {
  std::string day;                        // local date "YYYY-MM-DD"
  int answers = 0;
  int right = 0;
  std::optional<int> medianReactionMs;    // [ms], as for a character
};

struct ProgressFigures {
  int answers = 0;
  std::vector<CharacterFigures> characters;  // by character code
  std::vector<Confusion> confusions;         // most frequent first, at most kMostConfusions
  std::vector<DayFigures> days;              // oldest first, days without answers left out
};

constexpr std::size_t kMostConfusions = 10;

// Accuracy as a share of 1 (0 for no answers).
double accuracyOf(int right, int answers);

// The median of a sorted list; the mean of the middle two for an even count,
// rounded half away from zero. Empty for an empty list.
std::optional<int> medianOf(const std::vector<int>& sorted);

// The figures of `language` (1 ENGLISH, 2 JAPANESE) over `period`, which
// counts back from the local date `today` ("YYYY-MM-DD"). Throws RecordFailure.
ProgressFigures progressFigures(sqlite3* db, int language, Period period, const std::string& today);

// The characters to cram, as CP932 bytes: at most `most`, lowest accuracy
// first, then the slowest median reaction (unknown counts as slowest), then
// by code. Blanks and control characters are never among them.
std::string weakestCharacters(const ProgressFigures& figures, std::size_t most = 20);

}  // namespace kl
