// SPDX-License-Identifier: GPL-3.0-or-later
// Kana in the forms the trainer sounds and shows: the one set of rules by
// which the keyboard, the display, the lessons and keylark-export turn any
// written kana into the half-width katakana of the code table, and back.
//
// Folding brings a text to the trainer's characters:
//   - hiragana and full-width katakana become half-width katakana;
//   - a voiced or semi-voiced kana becomes the plain kana followed by "ﾞ" or
//     "ﾟ"; the sound marks "゛" "゜" and their combining forms become "ﾞ" "ﾟ";
//   - small kana become full-size ones (Wabun has no small kana): "ァ" "ぁ"
//     and "ｧ" are "ｱ", "ヵ" and "ゕ" are "ｶ"; only the half-width "ｭ" and
//     "ｮ" stay, which the code table sounds by rows of their own;
//   - the old kana wi and we, which half-width katakana lack, are written
//     "ｨ" and "ｪ": "ヰ" and "ゐ" are "ｨ", "ヸ" is "ｨﾞ";
//   - the iteration marks "ゝヽ" repeat the kana before them and "ゞヾ"
//     repeat it voiced; with no kana before them they stay as "ヽ" and "ヾ";
//   - circled and squared katakana ("㋐", "㌔") are spelt out;
//   - full-width Latin letters, digits and signs and the ideographic space
//     become ASCII; "。「」、・ー" become "｡｢｣､･ｰ".
// Everything else passes unchanged. The rules are tables in kana.cpp.
#pragma once

#include <string>
#include <string_view>

namespace kl::kana {

// The signs of the Japanese edition's symbol pool, in pool order (UTF-8).
// Not every one has a Morse code: "｡" sounds nothing.
inline constexpr char kJapaneseSigns[] = "､｡｣()";

// What folding carries from one piece of a line to the next.
struct FoldState {
  char32_t lastKana = 0;  // the half-width kana an iteration mark repeats; 0 none
};

// Folds code points. `state` carries the kana an iteration mark at the start
// of the next piece would repeat.
std::u32string fold(std::u32string_view text, FoldState& state);
std::u32string fold(std::u32string_view text);

// The same over UTF-8; bytes that are not UTF-8 become U+FFFD (utf8::decode).
std::string foldUtf8(std::string_view utf8, FoldState& state);
std::string foldUtf8(std::string_view utf8);

// The full-width form of an ASCII sign, letter or digit (0x21..0x7E) or of a
// half-width katakana or sign (U+FF61..U+FF9F); `c` itself for any other.
char32_t fullWidthOf(char32_t c);

// How a half-width character is shown where kana are shown as kana: "ｨ" as
// "ヰ" and "ｪ" as "ヱ" (the kana they stand for); `c` itself for any other.
char32_t shownKanaOf(char32_t c);

// The code point of a one-byte CP932 character: ASCII as it is, 0xA1..0xDF
// the half-width katakana U+FF61..U+FF9F; U+FFFD for a byte that is no
// character on its own.
char32_t fromCp932Byte(unsigned char byte);

}  // namespace kl::kana
