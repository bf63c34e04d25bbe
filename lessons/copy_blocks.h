// SPDX-License-Identifier: GPL-3.0-or-later
// The course's copy blocks: groups, words, abbreviations, Q-codes and
// callsigns made only of the characters learnt so far, to be heard whole and
// then written down.
#pragma once

#include <string>
#include <vector>

namespace kl {

// The entries of a word list (lessons/course_data.h) in `language`'s CP932
// form that `learnt` (CP932) can spell, in list order.
std::vector<std::string> spellableEntries(const char* list, int language, const std::string& learnt);

// A callsign of learnt characters: a prefix of the list, one digit, a suffix
// of one to three letters. Empty when the learnt set has no digit, no letter
// or no prefix it can spell.
std::string makeCallsign(const std::string& learnt);

// One block of `items` items separated by blanks, drawn with rnd(): in
// ENGLISH groups of five, words, abbreviations, Q-codes and callsigns; in
// JAPANESE groups and kana words. A kind with nothing spellable yet gives
// way to a group.
std::string buildCopyBlock(const std::string& learnt, int language, int items);

constexpr int kCopyBlockItems = 8;
constexpr int kCopyGroupLength = 5;

}  // namespace kl
