// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 and code points, for the places that read Unicode text: the kana
// folding and keylark-export's reading of text files.
#pragma once

#include <string>
#include <string_view>

namespace kl::utf8 {

// The length (1 to 4) of the well-formed UTF-8 sequence at the start of a
// non-empty `bytes`; when it starts with none, minus the length of its
// maximal ill-formed part (the lead byte and the continuation bytes that
// could still have followed it, at least one byte).
int sequenceLength(std::string_view bytes);

// True when `bytes` is well-formed UTF-8 throughout (plain ASCII is).
bool wellFormed(std::string_view bytes);

// The code points of `bytes`; each maximal ill-formed part becomes one
// U+FFFD, as the Unicode standard recommends.
std::u32string decode(std::string_view bytes);

std::string encode(std::u32string_view text);
std::string encode(char32_t c);

}  // namespace kl::utf8
