// SPDX-License-Identifier: GPL-3.0-or-later
// The Morse code table: which characters sound, and how.
#pragma once

#include <string>
#include <vector>

namespace kl {

enum class RowLanguage { Any = 0, English = 1, Japanese = 2 };

enum class RowSound {
  Pattern,    // the elements in `pattern`, "." a dit and "-" a dah
  WordSpace,  // the space character
  HrHr,       // the opening prosigns H R, H R ("@")
};

struct CodeRow {
  std::string key;        // one CP932 byte
  RowLanguage language;
  RowSound sound;
  std::string pattern;    // for RowSound::Pattern
};

// All rows, in table order (keys converted to CP932 once).
const std::vector<CodeRow>& codeTable();

// The row that sounds `cp932Char` in `language` (1 ENGLISH, 2 JAPANESE), or
// nullptr. The match is exact: one byte, case-sensitive, no trimming.
const CodeRow* findRow(const std::string& cp932Char, int language);

}  // namespace kl
