// SPDX-License-Identifier: GPL-3.0-or-later
// Whether bytes meant as text are a text at all. A text file may hold a stray
// control character or an odd byte; random bytes and binary files hold them
// by the hundred, whatever share of their bytes happens to look like letters.
// One test for every reader of the user's texts (LOAD and keylark-export), so
// that the same file is a text to both or to neither.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kl {

struct TextTally {
  std::int64_t characters = 0;  // every character, blanks (spaces, tabs) left out
  std::int64_t notText = 0;     // of those, control characters and bytes that are no character
};

// A control character that no text holds: below 32, or DEL. A tab (a blank),
// a form feed (a page break) and Ctrl-Z (the old end-of-file mark) do occur
// in texts; so do CR and LF, which end lines before any character is counted.
bool isControlByte(unsigned char byte);

// Adds the characters of CP932 text (a line without its end) to `tally`: a
// byte that begins no CP932 character counts as one that is no character.
void tallyCp932(std::string_view cp932, TextTally& tally);

// True unless more than one character in a hundred is not text.
bool isText(const TextTally& tally);

// Why a tally is no text: "N of its M characters (P%) are control characters
// or bytes that are no character".
std::string notTextShare(const TextTally& tally);

}  // namespace kl
