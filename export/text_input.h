// The text of an input file, made ready to be sounded.
//
// A text file may be written in code page 932 or in UTF-8 (told apart by
// whether the bytes are valid UTF-8). Either way the kana are brought to the
// half-width katakana that the code table knows: hiragana and full-width
// katakana become half-width katakana, a voiced or semi-voiced kana becomes
// the plain kana followed by "ﾞ" or "ﾟ", small kana become full-size ones
// (Wabun has no small kana), "ヰ" and "ヱ" become "ｨ" and "ｪ", and full-width
// Latin letters, digits, signs and the ideographic space become their ASCII
// forms. Half-width katakana in the input are kept as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kl::exporter {

struct InputText {
  std::vector<std::string> sentences;      // CP932, one per non-blank line
  std::vector<std::string> unconvertible;  // UTF-8, characters CP932 lacks, each once
  std::int64_t unconvertibleCount = 0;     // those characters, every occurrence
  bool utf8 = false;                       // the input was read as UTF-8
};

// True when `bytes` is well-formed UTF-8 (plain ASCII is).
bool isUtf8(std::string_view bytes);

// Folds a Unicode text (UTF-8) to the forms described above; still UTF-8.
std::string foldKana(std::string_view utf8);

// Reads a whole text file's bytes. Each line (ended by CR LF, CR or LF) is one
// sentence; blank lines are left out and a tab counts as a space. A UTF-8
// byte order mark is dropped.
InputText textFromBytes(std::string_view bytes);

}  // namespace kl::exporter
