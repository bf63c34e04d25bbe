// SPDX-License-Identifier: GPL-3.0-or-later
// The character pools random text is drawn from, and the characters the cram
// lesson takes. Only characters that sound are ever drawn: a pool character
// without a Morse code in the edition (the Japanese "｡") is left out, so no
// question, group or drill character is silent.
#pragma once

#include <string>

namespace kl {

// True when the playback driver sounds `character` (one CP932 byte) in
// `language`: it has a row of the code table once a to z are made capitals.
bool soundsInEdition(const std::string& character, int language);

// The characters of `pool` (CP932, one byte each) that sound in `language`,
// in pool order.
std::string soundingCharacters(const std::string& pool, int language);

// The letters of a language as the sentence store holds them; the built-in
// pool when the store was never filled (a tool without the sentences loaded).
std::string languageLetters(int language);

// The symbol pool of a language, as drawn: ".,?/()+=" in ENGLISH, the
// Japanese signs that sound ("､｣()") in JAPANESE.
std::string symbolPoolOf(int language);

// The digits, every one of which sounds in both editions.
inline const std::string numberPool = "0123456789";

// True when `character` is of the cram lesson's set in `language`: in
// ENGLISH a code from 33 to 160, in JAPANESE a kana of the letter pool, a
// Japanese sign or a digit.
bool inCramSet(const std::string& character, int language);

// True when the cram lesson takes `character`: of its set, and sounding.
bool crammable(const std::string& character, int language);

}  // namespace kl
