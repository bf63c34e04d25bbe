// 6: CRAM LESSON. The user types up to twenty characters to cram; a random
// drill made of them plays; then the next set is asked for.
#include <cstdint>
#include <string>

#include "lessons/interactive_lessons.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/playback.h"
#include "lessons/random_groups.h"
#include "lessons/typed_key.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "platform/text.h"
#include "platform/window.h"
#include "sentences/store.h"

namespace kl {
namespace {

constexpr std::int16_t kCramMode = 6;
constexpr std::size_t kMostCramLetters = 20;
constexpr unsigned char kLastEnglishCramCode = 160;  // above it a kana, refused in ENGLISH

// In JAPANESE the kana of the letter pool, the Japanese signs and the digits
// can be crammed: what a Japanese drill can sound.
bool crammableInJapanese(const std::string& key) {
  const std::string accepted = sentenceStore.slots.at(kanaPoolSlot) + sj("､｡｣()") + "0123456789";
  return accepted.find(key) != std::string::npos;
}

bool refused(const TypedKey& key) {
  if (settings.language == 1) return key.code > kLastEnglishCramCode;
  return !crammableInJapanese(key.text);
}

// Reads the letters to cram. Returns them once Enter is typed after at least
// one, or the twentieth has been taken; ESC ends the lesson.
std::string enterCramLetters() {
  platform::setText("Text10", "Enter the letters you want to crum. [ESC] for quit");
  platform::setText("Text9", " Within 20 letters!    [Enter] for start  [ESC] for quit");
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
    platform::setText("Text10", lessonText);
  }
}

}  // namespace

void CRAMLESSON() {
  for (;;) {
    OFBTN();
    lesson.playText = enterCramLetters();
    CWMAKE(kCramMode);  // the drill's letters are the ones in playText
    CWSOUND(kCramMode);
  }
}

}  // namespace kl
