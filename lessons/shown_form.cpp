// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/shown_form.h"

#include <array>

#include "runtime/text.h"
#include "runtime/kana.h"
#include "runtime/utf8.h"

namespace kl {
namespace {

// The CP932 form of one code point; `fallback` where the code page has no
// two-byte form of it.
std::string cp932Wide(char32_t code, const std::string& fallback) {
  const std::string wide = cp932FromUtf8(utf8::encode(code));
  return wide.size() == 2 ? wide : fallback;
}

// The shown form of each single byte in JAPANESE: the full-width form of
// ASCII and of the half-width katakana, wi and we as their kana; the byte
// itself where there is none.
std::array<std::string, 256> buildJapaneseTable() {
  std::array<std::string, 256> table;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string itself(1, static_cast<char>(byte));
    const char32_t code = kana::fromCp932Byte(static_cast<unsigned char>(byte));
    const char32_t shown = kana::shownKanaOf(code);
    table[byte] = byte == ' ' || code == U'\uFFFD' ? itself
                  : shown != code                  ? cp932Wide(shown, itself)
                                                   : cp932Wide(kana::fullWidthOf(code), itself);
  }
  return table;
}

}  // namespace

std::string shownForm(const std::string& character, int language) {
  if (character.size() != 1) return character;
  const auto byte = static_cast<unsigned char>(character[0]);
  // Wi and we have no half-width katakana of their own: "ｨ" and "ｪ" stand for them.
  const char32_t code = kana::fromCp932Byte(byte);
  if (language != 2) return kana::shownKanaOf(code) != code ? cp932Wide(kana::shownKanaOf(code), character) : character;
  static const std::array<std::string, 256> japanese = buildJapaneseTable();
  return japanese[byte];
}

}  // namespace kl
