// SPDX-License-Identifier: GPL-3.0-or-later
// The sentence store: every sentence the program can play.
//
// Slots are filled in order and never cleared, so the sentences of a
// language occupy consecutive slots from the first of its range.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kl {

inline constexpr int englishPoolSlot = 0;     // the letters random groups are built from
inline constexpr int kanaPoolSlot = 100;      // the kana random groups are built from
inline constexpr int japaneseBaseSlot = 100;  // Japanese sentence n is in slot 100 + n
inline constexpr int storeSlots = 200;

struct SentenceStore {
  std::array<std::string, storeSlots> slots;  // CP932; slot 0 and 100 hold the letter pools
  std::int16_t englishCount = 0;       // English sentences in slots 1..englishCount
  std::int16_t japaneseCount = 0;      // Japanese sentences in slots 101..100 + japaneseCount
  float skipDefaults = 0;              // 1: the built-in sentences are not played
};

extern SentenceStore sentenceStore;

void resetSentenceStore();

// Appends to the end of a language's range (the caller keeps within 99).
void addEnglishSentence(std::string text);
void addJapaneseSentence(std::string text);

// How DISPLAY and PRINT OUT show a slot: " 8:THE RADIOTELEPHONY ...".
std::string entryText(int slot, const std::string& text);

// The two counts as number text, English first: " 15 13".
std::string countsText();

}  // namespace kl
