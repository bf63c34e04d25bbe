// The sentence store: every sentence the program can play.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kl {

struct SentenceStore {
  std::array<std::string, 200> slots;  // CP932; slot 0 and 100 hold the letter pools
  std::int16_t englishCount = 0;       // English sentences in slots 1..englishCount
  std::int16_t japaneseCount = 0;      // Japanese sentences in slots 101..100 + japaneseCount
  float skipDefaults = 0;              // 1: the built-in sentences are not played
};

extern SentenceStore sentenceStore;

void resetSentenceStore();

}  // namespace kl
