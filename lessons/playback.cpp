#include "lessons/playback.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "lessons/lesson_state.h"
#include "lessons/random_groups.h"
#include "lessons/shown_form.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/signals.h"
#include "morse/sound_service.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/window.h"
#include "sentences/store.h"

namespace kl {
namespace {

constexpr platform::WindowId kMain = platform::WindowId::MainForm;

// The speed test: twenty times the standard word.
constexpr const char* kSpeedTestText =
    "PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS "
    "PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS";

constexpr int kBuiltinSentences = 10;  // sentences 1..10 of each language are the built-in ones
constexpr int kLearnLettersPauseSteps = 80;  // [10 ms] after each character in mode 3
constexpr double kLearnTypeFontPoints = 120;  // [pt] mode 4's one character

// A lead byte of a two-byte CP932 character.
bool isLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// Mode 3's pause after a character, as silence at the speaker: it counts from
// the moment the character and its own three units of silence have gone to
// the output, not from CWCODE's return, which comes when the last mark is
// heard or (with a deep output buffer) before it. The next character then
// starts the pause's length after that silence, whatever the latency.
void pauseAfterSounded(int steps) {
  const std::optional<std::int64_t> heardUs = queueHeardAtUs();
  const platform::AudioFormat format = soundFormat();
  if (!heardUs || format.sampleRate <= 0) {
    pauseSteps(steps);
    return;
  }
  const std::int64_t handedOverUs = *heardUs - std::int64_t{format.latencyFrames} * 1000000 / format.sampleRate;
  const std::int64_t deadlineMs = std::max(handedOverUs / 1000 + std::int64_t{steps} * 10, platform::monotonicMs());
  waitUntil([] { return false; }, deadlineMs);
}

void showElapsed(int startSecond) {
  platform::setText("Text2", numberText(std::abs(startSecond - platform::secondsSinceMidnight())));
}

// Marks the play as running for as long as it lasts, however it is left.
// A play abandoned by a failure or the window's closing leaves no display
// update behind to be made in a later wait.
struct PlayScope {
  PlayScope() { lesson.playing = true; }
  ~PlayScope() {
    lesson.playing = false;
    dropPendingShows();
  }
  PlayScope(const PlayScope&) = delete;
  PlayScope& operator=(const PlayScope&) = delete;
};

// Mode 1: a random sentence of the current language.
bool chooseSentence() {
  const bool english = settings.language == 1;
  const int count = english ? sentenceStore.englishCount : sentenceStore.japaneseCount;
  const bool skipBuiltin = sentenceStore.skipDefaults != 0;
  if (count < 1 || (skipBuiltin && count <= kBuiltinSentences)) {
    // The redraw below would never find a sentence.
    platform::beep();
    platform::messageBox(kMain, "START", "There are no loaded sentences in this language.", 0, 2);
    return false;
  }
  int n = randomChoice(count);
  while (skipBuiltin && n <= kBuiltinSentences) n = randomChoice(count);
  lesson.playText = sentenceStore.slots.at(english ? n : japaneseBaseSlot + n);
  return true;
}

}  // namespace

bool playing() { return lesson.playing; }

bool SET() {
  if (lesson.lessonMode == 1) return chooseSentence();
  CWMAKE(lesson.lessonMode);
  if (lesson.lessonMode == 9) lesson.playText = kSpeedTestText;
  return true;
}

void BUTTON1_ON(platform::WindowId) {
  if (playing()) {
    platform::beep();
    return;
  }
  if (lesson.lessonMode == 9) {
    settings.language = 1;
    platform::setChecked("Radio1", true);
    platform::setChecked("Radio2", false);
  }
  if (!SET()) return;
  CWSOUND();
  lesson.lastPlayLanguage = settings.language;
}

void BUTTON9_ON(platform::WindowId) {
  if (playing() || settings.language != lesson.lastPlayLanguage) {
    platform::beep();
    return;
  }
  CWSOUND();
}

void PAUSE() {
  lesson.boxAnswer = static_cast<float>(platform::messageBox(kMain, "PAUSE", sj("Are you ready？"), 0, 0));
}

void CWSOUND() { CWSOUND(lesson.lessonMode); }

void CWSOUND(std::int16_t mode) {
  const std::string& text = lesson.playText;
  if (text.empty()) return;
  PlayScope scope;
  platform::setText("Text10", " ");
  OpenSound();
  SetVoiceAccent(1, settings.tempo, 255, 1, 200);
  holdWhileMenuOpen();
  CWSTART(mode);
  lesson.shownText.clear();
  const int startSecond = platform::secondsSinceMidnight();
  for (std::size_t i = 0; i < text.size();) {
    showElapsed(startSecond);
    // A two-byte character (only a loaded sentence holds one) is shown
    // whole and not sounded.
    const bool twoByte = isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    std::string character = text.substr(i, twoByte ? 2 : 1);
    i += character.size();
    if (!twoByte && character[0] >= 'a' && character[0] <= 'z') character[0] = static_cast<char>(character[0] - 32);
    settings.currentChar = character;
    // While the PAUSE menu is open no character starts, wherever the play is.
    holdWhileMenuOpen();
    if (!twoByte) CWCODE();
    lesson.shownText += shownForm(character, settings.language);
    if (mode == 4) lesson.shownText = "    " + lesson.shownText;
    // Shown when it has been heard, which with a deep output buffer comes
    // after the next character has to be queued: the write waits in the
    // display queue, made by whichever wait is running when it comes due.
    // A character not sounded is shown with the one before it.
    showWhenHeard([shown = lesson.shownText, mode] {
      if (mode == 4) platform::setFontSize("Text10", kLearnTypeFontPoints);
      platform::setText("Text10", shown);
    });
    if (mode == 3) pauseAfterSounded(kLearnLettersPauseSteps);
    platform::focusWindow(kMain);
    if (!nextKey().empty()) {
      // The box opens over the character heard last, not the one before.
      waitForPendingShows();
      PAUSE();
    }
  }
  showElapsed(startSecond);
  // The closing signal follows the last character on the very sample; the
  // last character is shown during it, when heard.
  CWEND(mode);
  waitForPendingShows();
  platform::paintNow();
  CloseSound();
  if ((lesson.advanceMode == 2 || mode == 9) && mode != 7) PAUSE();
}

}  // namespace kl
