#include "lessons/shown_form.h"

#include <array>

#include "runtime/text.h"

namespace kl {
namespace {

// The full-width forms of the half-width katakana U+FF61..U+FF9F, in order.
constexpr const char* kFullWidthKana =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
    "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

std::string utf8Of(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// The full-width CP932 form of each single byte; the byte itself where the
// code page has none.
std::array<std::string, 256> buildFullWidthTable() {
  std::array<std::string, 256> table;
  for (int byte = 0; byte < 256; ++byte) table[byte] = std::string(1, static_cast<char>(byte));
  for (int byte = 0x21; byte <= 0x7E; ++byte) {
    const std::string wide = cp932FromUtf8(utf8Of(0xFF01 + (byte - 0x21)));
    if (wide.size() == 2) table[byte] = wide;
  }
  const std::string kana(kFullWidthKana);
  for (int byte = 0xA1, at = 0; byte <= 0xDF; ++byte, at += 3) {  // each kana is 3 UTF-8 bytes
    const std::string wide = cp932FromUtf8(kana.substr(at, 3));
    if (wide.size() == 2) table[byte] = wide;
  }
  return table;
}

}  // namespace

std::string shownForm(const std::string& character, int language) {
  // Wi and we have no half-width katakana of their own: ｨ and ｪ stand for them.
  if (character == sj("ｨ")) return sj("ヰ");
  if (character == sj("ｪ")) return sj("ヱ");
  if (language != 2 || character.size() != 1 || character == " ") return character;
  static const std::array<std::string, 256> fullWidth = buildFullWidthTable();
  return fullWidth[static_cast<unsigned char>(character[0])];
}

}  // namespace kl
