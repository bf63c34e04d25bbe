// SPDX-License-Identifier: GPL-3.0-or-later
#include "sentences/store.h"

#include "runtime/basic.h"

namespace kl {

SentenceStore sentenceStore;

void resetSentenceStore() { sentenceStore = SentenceStore{}; }

void addEnglishSentence(std::string text) {
  ++sentenceStore.englishCount;
  sentenceStore.slots[sentenceStore.englishCount] = std::move(text);
}

void addJapaneseSentence(std::string text) {
  ++sentenceStore.japaneseCount;
  sentenceStore.slots[japaneseBaseSlot + sentenceStore.japaneseCount] = std::move(text);
}

std::string entryText(int slot, const std::string& text) { return numberText(slot) + ":" + text; }

std::string countsText() { return numberText(sentenceStore.englishCount) + numberText(sentenceStore.japaneseCount); }

}  // namespace kl
