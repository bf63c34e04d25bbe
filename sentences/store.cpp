#include "sentences/store.h"

namespace kl {

SentenceStore sentenceStore;

void resetSentenceStore() { sentenceStore = SentenceStore{}; }

}  // namespace kl
