#include "sentences/sentence_handlers.h"

#include "runtime/runtime.h"

namespace kl {

void bindSentenceHandlers() {
  bindHandler("OP_ON", OP_ON);
  bindHandler("BUN_ON", BUN_ON);
  bindHandler("DSP_ON", DSP_ON);
  bindHandler("PRN_ON", PRN_ON);
  bindHandler("FONTS_ON", FONTS_ON);
}

}  // namespace kl
