// SPDX-License-Identifier: GPL-3.0-or-later
#include "sentences/dataload.h"

#include <string_view>

#include "runtime/text.h"
#include "sentences/builtin_sentences.h"
#include "sentences/store.h"

namespace kl {

void DATALOAD() {
  sentenceStore.englishCount = 0;
  sentenceStore.japaneseCount = 0;
  for (const char* const* item = builtinEnglish; std::string_view(*item) != "/E"; ++item)
    addEnglishSentence(cp932FromUtf8(*item));
  sentenceStore.slots[englishPoolSlot] = cp932FromUtf8(englishLetterPool);
  for (const char* const* item = builtinJapanese; std::string_view(*item) != "/E"; ++item)
    addJapaneseSentence(cp932FromUtf8(*item));
  sentenceStore.slots[kanaPoolSlot] = cp932FromUtf8(kanaLetterPool);
}

}  // namespace kl
