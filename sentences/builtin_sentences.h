// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in sentence sets and letter pools, in UTF-8 (every character is
// one byte in CP932). Each list ends with the end marker "/E".
#pragma once

namespace kl {

extern const char* const builtinEnglish[];
extern const char* const builtinJapanese[];
extern const char* const englishLetterPool;
extern const char* const kanaLetterPool;

}  // namespace kl
