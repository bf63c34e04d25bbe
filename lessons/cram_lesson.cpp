// SPDX-License-Identifier: GPL-3.0-or-later
// 6: CRAM LESSON. The user types up to twenty characters to cram; a random
// drill made of them plays; then the next set is asked for.
#include <cstdint>
#include <string>

#include "lessons/interactive_lessons.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/playback.h"
#include "lessons/pools.h"
#include "lessons/random_groups.h"
#include "lessons/typed_key.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "seams/window.h"

namespace kl {

using platform::Control;

namespace {

constexpr std::size_t kMostCramLetters = 20;

// A blank or a control key is dropped without a sound in ENGLISH; any other
// character the lesson does not take (a kana in ENGLISH, a Latin letter in
// JAPANESE, a character without a Morse code in either) beeps.
bool refused(const TypedKey& key) {
  if (settings.language == 1 && key.code <= ' ') return false;
  return !crammable(key.text, settings.language);
}

// Reads the letters to cram. Returns them once Enter is typed after at least
// one, or the twentieth has been taken; ESC ends the lesson.
std::string enterCramLetters() {
  platform::setText(Control::Display, "Enter the letters you want to crum. [ESC] for quit");
  platform::setText(Control::Status, " Within 20 letters!    [Enter] for start  [ESC] for quit");
  std::string lessonText;
  for (;;) {
    const TypedKey key = waitTypedKey();
    if (key.code == keyEsc) endLesson();
    if (key.code == keyEnter && !lessonText.empty()) return lessonText;
    if (refused(key)) {
      // In turn with the sound: Enter typed right after it starts the drill,
      // whose first mark follows the beep.
      queueBeep();
      continue;
    }
    // A repeated letter, a blank or a control key is dropped without a sound.
    if (key.code > ' ' && lessonText.find(key.text) == std::string::npos) lessonText += key.text;
    if (lessonText.size() == kMostCramLetters) return lessonText;
    platform::setText(Control::Display, lessonText);
  }
}

}  // namespace

void CRAMLESSON() {
  for (;;) {
    OFBTN();
    lesson.playText = enterCramLetters();
    CWMAKE(LessonMode::CramLesson);  // the drill's letters are the ones in playText
    if (!CWSOUND(LessonMode::CramLesson)) endLesson();  // Esc in the drill leaves, as it does here
  }
}

}  // namespace kl
