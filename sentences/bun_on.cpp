// SPDX-License-Identifier: GPL-3.0-or-later
// CHANGE SENTENCES: whether START may choose the built-in sentences.
#include "runtime/basic.h"
#include "seams/dialogs.h"
#include "runtime/text.h"
#include "sentences/sentence_handlers.h"
#include "sentences/store.h"

namespace kl {

using platform::Control;

namespace {
constexpr int builtinPerLanguage = 10;
}

void BUN_ON(platform::WindowId) {
  using platform::WindowId;
  platform::setText(Control::Display, countsText());
  const int answer = platform::messageBox(WindowId::MainForm, "Change sentences", sj("Use the default sentences？"), 3, 1);
  platform::setText(Control::Display, numberText(answer) + countsText());

  if (answer == platform::ansNo) {
    if (sentenceStore.englishCount > builtinPerLanguage || sentenceStore.japaneseCount > builtinPerLanguage) {
      platform::messageBox(WindowId::MainForm, "Change sentences", "Don't use defaults", 0, 4);
      sentenceStore.skipDefaults = 1;
    } else {
      platform::messageBox(WindowId::MainForm, "Change sentences", "No sentences loaded", 0, 4);
      sentenceStore.skipDefaults = 0;
    }
  } else if (answer == platform::ansYes) {
    sentenceStore.skipDefaults = 0;
  }
  // Cancel keeps the switch as it was.
}

}  // namespace kl
