// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/pools.h"

#include "morse/code_table.h"
#include "runtime/text.h"
#include "runtime/kana.h"
#include "sentences/builtin_sentences.h"
#include "sentences/store.h"

namespace kl {
namespace {

constexpr unsigned char kFirstEnglishCramCode = 33;   // below it a blank or a control key
constexpr unsigned char kLastEnglishCramCode = 160;   // above it a kana, refused in ENGLISH

}  // namespace

bool soundsInEdition(const std::string& character, int language) {
  std::string played = character;
  if (played.size() == 1 && played[0] >= 'a' && played[0] <= 'z') played[0] = static_cast<char>(played[0] - 32);
  return findRow(played, language) != nullptr;
}

std::string soundingCharacters(const std::string& pool, int language) {
  std::string sounding;
  for (char c : pool)
    if (soundsInEdition(std::string(1, c), language)) sounding += c;
  return sounding;
}

std::string languageLetters(int language) {
  const std::string& stored = sentenceStore.slots[language == 1 ? englishPoolSlot : kanaPoolSlot];
  if (!stored.empty()) return stored;
  return cp932FromUtf8(language == 1 ? englishLetterPool : kanaLetterPool);
}

std::string symbolPoolOf(int language) {
  return soundingCharacters(language == 1 ? sj(".,?/()+=") : sj(kana::kJapaneseSigns), language);
}

bool inCramSet(const std::string& character, int language) {
  if (character.size() != 1) return false;
  if (language == 1) {
    const auto code = static_cast<unsigned char>(character[0]);
    return code >= kFirstEnglishCramCode && code <= kLastEnglishCramCode;
  }
  const std::string japanese = languageLetters(2) + sj(kana::kJapaneseSigns) + numberPool;
  return japanese.find(character) != std::string::npos;
}

bool crammable(const std::string& character, int language) {
  return inCramSet(character, language) && soundsInEdition(character, language);
}

}  // namespace kl
