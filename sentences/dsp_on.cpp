// SPDX-License-Identifier: GPL-3.0-or-later
// DISPLAY: every stored entry in Text10, one after the other.
#include "runtime/runtime.h"
#include "sentences/sentence_handlers.h"
#include "sentences/store.h"

namespace kl {

using platform::Control;

namespace {
constexpr int entrySteps = 20;  // [10 ms steps] each entry stays 0.2 s
}

void DSP_ON(platform::WindowId) {
  for (int slot = 0; slot < storeSlots; ++slot) {
    const std::string& text = sentenceStore.slots[slot];
    if (text.empty()) continue;
    platform::setText(Control::Display, entryText(slot, text));
    pauseSteps(entrySteps);
  }
}

}  // namespace kl
