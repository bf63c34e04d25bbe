// SPDX-License-Identifier: GPL-3.0-or-later
// The code table as data. International Morse for letters, digits and signs;
// Wabun for the half-width kana and marks; "@", "#" and "$" stand for the
// procedure signals that frame a play.
#include "morse/code_table.h"

#include "runtime/text.h"

namespace kl {
namespace {

struct RowSource {
  const char* keyUtf8;
  RowLanguage language;
  RowSound sound;
  const char* pattern;
};

constexpr RowLanguage Any = RowLanguage::Any;
constexpr RowLanguage En = RowLanguage::English;
constexpr RowLanguage Ja = RowLanguage::Japanese;
constexpr RowSound P = RowSound::Pattern;

const RowSource rows[] = {
    // letters and digits
    {"A", Any, P, ".-"}, {"B", Any, P, "-..."}, {"C", Any, P, "-.-."}, {"D", Any, P, "-.."},
    {"E", Any, P, "."}, {"F", Any, P, "..-."}, {"G", Any, P, "--."}, {"H", Any, P, "...."},
    {"I", Any, P, ".."}, {"J", Any, P, ".---"}, {"K", Any, P, "-.-"}, {"L", Any, P, ".-.."},
    {"M", Any, P, "--"}, {"N", Any, P, "-."}, {"O", Any, P, "---"}, {"P", Any, P, ".--."},
    {"Q", Any, P, "--.-"}, {"R", Any, P, ".-."}, {"S", Any, P, "..."}, {"T", Any, P, "-"},
    {"U", Any, P, "..-"}, {"V", Any, P, "...-"}, {"W", Any, P, ".--"}, {"X", Any, P, "-..-"},
    {"Y", Any, P, "-.--"}, {"Z", Any, P, "--.."}, {"1", Any, P, ".----"}, {"2", Any, P, "..---"},
    {"3", Any, P, "...--"}, {"4", Any, P, "....-"}, {"5", Any, P, "....."}, {"6", Any, P, "-...."},
    {"7", Any, P, "--..."}, {"8", Any, P, "---.."}, {"9", Any, P, "----."}, {"0", Any, P, "-----"},

    // space, signs, marks and procedure signals
    {" ", Any, RowSound::WordSpace, ""},
    {"?", Any, P, "..--.."}, {"+", Any, P, ".-.-."}, {".", Any, P, ".-.-.-"},
    {",", Any, P, "--..--"}, {"/", Any, P, "-..-."}, {"=", Any, P, "-...-"},
    {"(", En, P, "-.--."}, {")", En, P, "-.--.-"},
    {"(", Ja, P, "-.--.-"}, {")", Ja, P, ".-..-."},
    {"ﾞ", Any, P, ".."}, {"ﾟ", Any, P, "..--."}, {"ｰ", Any, P, ".--.-"},
    {"､", Any, P, ".-.-.-"}, {"｣", Any, P, ".-.-.."},
    {"@", Any, RowSound::HrHr, ""},
    {"#", Any, P, "-..---"},   // Wabun opening signal, one character
    {"$", Any, P, "...-."},    // Wabun closing signal, one character

    // half-width kana, iroha order ("ｨ" is wi, "ｪ" is we)
    {"ｲ", Any, P, ".-"}, {"ﾛ", Any, P, ".-.-"}, {"ﾊ", Any, P, "-..."},
    {"ﾆ", Any, P, "-.-."}, {"ﾎ", Any, P, "-.."}, {"ﾍ", Any, P, "."},
    {"ﾄ", Any, P, "..-.."}, {"ﾁ", Any, P, "..-."}, {"ﾘ", Any, P, "--."},
    {"ﾇ", Any, P, "...."}, {"ﾙ", Any, P, "-.--."}, {"ｦ", Any, P, ".---"},
    {"ﾜ", Any, P, "-.-"}, {"ｶ", Any, P, ".-.."}, {"ﾖ", Any, P, "--"},
    {"ﾀ", Any, P, "-."}, {"ﾚ", Any, P, "---"}, {"ｿ", Any, P, "---."},
    {"ﾂ", Any, P, ".--."}, {"ﾈ", Any, P, "--.-"}, {"ﾅ", Any, P, ".-."},
    {"ﾗ", Any, P, "..."}, {"ﾑ", Any, P, "-"}, {"ｳ", Any, P, "..-"},
    {"ｨ", Any, P, ".-..-"}, {"ﾉ", Any, P, "..--"}, {"ｵ", Any, P, ".-..."},
    {"ｸ", Any, P, "...-"}, {"ﾔ", Any, P, ".--"}, {"ﾏ", Any, P, "-..-"},
    {"ｹ", Any, P, "-.--"}, {"ﾌ", Any, P, "--.."}, {"ｺ", Any, P, "----"},
    {"ｴ", Any, P, "-.---"}, {"ﾃ", Any, P, ".-.--"}, {"ｱ", Any, P, "--.--"},
    {"ｻ", Any, P, "-.-.-"}, {"ｷ", Any, P, "-.-.."}, {"ﾕ", Any, P, "-..--"},
    {"ﾒ", Any, P, "-...-"}, {"ﾐ", Any, P, "..-.-"}, {"ｼ", Any, P, "--.-."},
    {"ｪ", Any, P, ".--.."}, {"ﾋ", Any, P, "--..-"}, {"ﾓ", Any, P, "-..-."},
    {"ｾ", Any, P, ".---."}, {"ｽ", Any, P, "---.-"}, {"ﾝ", Any, P, ".-.-."},

    // Small yu and yo are sent as their full-size kana, so that the lessons
    // that drill them are heard.
    {"ｭ", Any, P, "-..--"}, {"ｮ", Any, P, "--"},
};

std::vector<CodeRow> buildTable() {
  std::vector<CodeRow> table;
  for (const RowSource& row : rows)
    table.push_back({cp932FromUtf8(row.keyUtf8), row.language, row.sound, row.pattern});
  return table;
}

}  // namespace

const std::vector<CodeRow>& codeTable() {
  static const std::vector<CodeRow> table = buildTable();
  return table;
}

const CodeRow* findRow(const std::string& cp932Char, int language) {
  if (cp932Char.size() != 1) return nullptr;
  for (const CodeRow& row : codeTable()) {
    if (row.key != cp932Char) continue;
    if (row.language != RowLanguage::Any && static_cast<int>(row.language) != language) continue;
    return &row;
  }
  return nullptr;
}

}  // namespace kl
