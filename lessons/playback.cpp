// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/playback.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <functional>

#include "lessons/lesson_state.h"
#include "lessons/random_groups.h"
#include "lessons/shown_form.h"
#include "morse/conditions.h"
#include "lessons/typed_key.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/signals.h"
#include "morse/sound_service.h"
#include "runtime/basic.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "platform/window.h"
#include "sentences/store.h"

namespace kl {

using platform::Control;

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
// Returns false when `leave` held first.
bool pauseAfterSounded(int steps, const std::function<bool()>& leave) {
  const std::optional<std::int64_t> heardUs = queueHeardAtUs();
  const platform::AudioFormat format = soundFormat();
  std::int64_t deadlineMs = platform::monotonicMs() + std::int64_t{steps} * 10;
  if (heardUs && format.sampleRate > 0) {
    const std::int64_t handedOverUs = *heardUs - std::int64_t{format.latencyFrames} * 1000000 / format.sampleRate;
    deadlineMs = std::max(handedOverUs / 1000 + std::int64_t{steps} * 10, platform::monotonicMs());
  }
  return !waitUntil(leave, deadlineMs);
}

// The keys typed during a play. Esc leaves the play at once, wherever it
// is: in a character, in mode 3's pause or between two characters. Any other
// key asks for the pause box after the character that sounds; until that
// box has been shown, further keys stay queued (each gives its own box, and
// an Esc among them leaves the play once the box before it is closed).
class PlayKeys {
 public:
  // Takes the keys typed so far; true once Esc has been typed.
  bool left() {
    while (!left_ && !pauseAsked_) {
      const std::optional<std::uint8_t> key = platform::takeKey();
      if (!key) break;
      if (*key == keyEsc) left_ = true;
      else pauseAsked_ = true;
    }
    return left_;
  }
  // True once, for a key other than Esc typed since the last box.
  bool takePause() {
    left();
    return std::exchange(pauseAsked_, false);
  }
  // For CWCODE and the waits: leave as soon as Esc has been typed.
  std::function<bool()> watch() {
    return [this] { return left(); };
  }

 private:
  bool left_ = false, pauseAsked_ = false;
};

void showElapsed(int startSecond) {
  platform::setText(Control::Elapsed, numberText(std::abs(startSecond - platform::secondsSinceMidnight())));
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
    platform::setChecked(Control::English, true);
    platform::setChecked(Control::Japanese, false);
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

bool CWSOUND() { return CWSOUND(lesson.lessonMode); }

bool CWSOUND(std::int16_t mode) {
  const std::string& text = lesson.playText;
  if (text.empty()) return true;
  PlayScope scope;
  PlayKeys keys;
  // Esc: the sound stops at the speaker, no display write of this play is
  // made any more (PlayScope drops them), and no box follows.
  const auto leavePlay = [] {
    CloseSound();
    clearPlayConditions();
    return false;
  };
  platform::setText(Control::Display, " ");
  // Every play of text sounds as on the air but the speed test, which
  // measures the code itself; with head copy the text shows only at the end.
  const bool onTheAir = mode != 9;
  const bool headCopy = onTheAir && conditions.headCopy;
  if (onTheAir)
    setPlayConditions(conditions);
  else
    clearPlayConditions();
  OpenSound();
  SetVoiceAccent(1, settings.tempo, 255, 1, 200);
  holdWhileMenuOpen();
  if (!CWSTART(mode, keys.watch())) return leavePlay();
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
    if (!twoByte && !CWCODE(keys.watch())) return leavePlay();
    lesson.shownText += shownForm(character, settings.language);
    if (mode == 4) lesson.shownText = "    " + lesson.shownText;
    // Shown when it has been heard, which with a deep output buffer comes
    // after the next character has to be queued: the write waits in the
    // display queue, made by whichever wait is running when it comes due.
    // A character not sounded is shown with the one before it.
    if (!headCopy)
      showWhenHeard([shown = lesson.shownText, mode] {
        if (mode == 4) platform::setFontSize(Control::Display, kLearnTypeFontPoints);
        platform::setText(Control::Display, shown);
      });
    if (mode == 3 && !pauseAfterSounded(kLearnLettersPauseSteps, keys.watch())) {
      silenceAtOnce();
      return leavePlay();
    }
    platform::focusWindow(kMain);
    if (platform::endRequested()) throw ProgramEnd{};
    if (keys.left()) {
      silenceAtOnce();
      return leavePlay();
    }
    if (keys.takePause()) {
      // The box opens over the character heard last, not the one before.
      waitForPendingShows();
      PAUSE();
    }
  }
  showElapsed(startSecond);
  // The closing signal follows the last character on the very sample; the
  // last character is shown during it, when heard.
  if (!CWEND(mode, keys.watch())) return leavePlay();
  if (headCopy)
    showWhenHeard([shown = lesson.shownText, mode] {
      if (mode == 4) platform::setFontSize(Control::Display, kLearnTypeFontPoints);
      platform::setText(Control::Display, shown);
    });
  waitForPendingShows();
  platform::paintNow();
  CloseSound();
  clearPlayConditions();
  if ((lesson.advanceMode == 2 || mode == 9) && mode != 7) PAUSE();
  return true;
}

}  // namespace kl
