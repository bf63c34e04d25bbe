// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/playback.h"

#include "lessons/callsign_test.h"
#include "lessons/exchange_drill.h"
#include "lessons/qso_copy.h"
#include "lessons/pileup_run.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <functional>
#include <vector>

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
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "seams/event_loop.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "seams/window.h"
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

// The keys typed during a play. Esc leaves the play at once, wherever it
// is: in a character, in mode 3's pause or between two characters. Any other
// key asks for the pause box after the character being heard when it was
// typed; until that box has been shown, further keys stay queued (each gives
// its own box, and an Esc among them leaves the play once the box before it
// is closed).
class PlayKeys {
 public:
  // Takes the keys typed so far; true once Esc has been typed.
  bool left() {
    while (!left_ && !pauseAsked_) {
      const std::optional<std::uint8_t> key = platform::takeKey();
      if (!key) break;
      if (*key == keyEsc) {
        left_ = true;
      } else {
        pauseAsked_ = true;
        pauseTypedUs_ = platform::lastKeyTypedUs().value_or(platform::monotonicUs());
      }
    }
    return left_;
  }
  // True while a key other than Esc waits for its box.
  bool pausePending() {
    left();
    return pauseAsked_;
  }
  // When that key was typed [monotonicUs].
  std::int64_t pauseTypedUs() const { return pauseTypedUs_; }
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
  std::int64_t pauseTypedUs_ = 0;
};

// Takes back a character the output has taken but not sounded: once the
// one before it has been heard, what the device holds is only silence and
// this character, and is dropped, if there is still time to.
bool withdrawFromOutput(std::uint64_t start) {
  // The audio clock's estimate moves by a millisecond or two between
  // readings (more through a deep stream): wait again until it agrees.
  for (int wait = 0; wait < 8; ++wait) {
    const std::optional<std::int64_t> beforeHeardUs = markBeforeStartHeardAtUs(start);
    if (!beforeHeardUs) return false;
    if (*beforeHeardUs <= platform::monotonicUs()) break;
    waitUntil([] { return false; }, *beforeHeardUs / 1000 + 1);
  }
  return withdrawStartsFromOutput(start);
}

// A character of the play queued for the output, which may still be taken
// back if the output has not taken it when a key asks for the box (or the
// PAUSE menu opens) while an earlier one is heard.
struct QueuedChar {
  std::size_t at = 0;        // its position in the play (the text, then the closing signal)
  std::string shownBefore;   // lesson.shownText before it
  std::uint64_t start = 0;   // its start (sound_service.h)
  std::uint64_t show = 0;    // its display write's serial; 0 for none
};

// The characters queued that the output may not have taken yet, oldest
// first. Keeps the last one that has begun at the speaker: a key typed
// before the next began belongs to it.
class QueuedAhead {
 public:
  void add(QueuedChar c) {
    chars_.push_back(std::move(c));
    const std::int64_t nowUs = platform::monotonicUs();
    while (chars_.size() > 1) {
      const std::optional<std::int64_t> begins = startHeardAtUs(chars_[1].start);
      if (!begins || *begins > nowUs) break;
      chars_.erase(chars_.begin());
    }
  }
  void clear() { chars_.clear(); }
  // Takes back every character queued after the one being heard at
  // `atUs` (the first whose sound begins at the speaker after it, or, if the
  // output has taken that one, the first it has not taken), with their
  // display writes. Returns where the play goes on, or nothing when every
  // one has been taken by the output (the box then comes after the last).
  // None at a position past `lastAt` is taken back (nothing then).
  std::optional<QueuedChar> takeBackAfter(std::int64_t atUs, std::size_t lastAt) {
    std::size_t from = 0;
    while (from < chars_.size()) {
      const std::optional<std::int64_t> begins = startHeardAtUs(chars_[from].start);
      if (!begins || *begins > atUs) break;
      ++from;
    }
    for (std::size_t c = from; c < chars_.size(); ++c) {
      if (chars_[c].at > lastAt) return std::nullopt;
      if (!withdrawStarts(chars_[c].start) && !withdrawFromOutput(chars_[c].start)) continue;
      for (std::size_t k = c; k < chars_.size(); ++k)
        if (chars_[k].show != 0) {
          dropPendingShowsFrom(chars_[k].show);
          break;
        }
      QueuedChar resume = chars_[c];
      chars_.resize(c);
      return resume;
    }
    return std::nullopt;
  }

 private:
  std::vector<QueuedChar> chars_;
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

// One play under way: its text, its mode and where it is.
struct Play {
  Play(std::int16_t playMode, const std::string& playText) : mode(playMode), text(playText) {}
  Play(const Play&) = delete;
  Play& operator=(const Play&) = delete;

  const std::int16_t mode;  // a LessonMode
  const std::string& text;
  bool headCopy = false;    // the text shows only at the end
  // The closing signal is sounded in the same loop, after the text and shown
  // nowhere, so that a key typed during the last character still opens the
  // box after it, and so that it follows the last character on the very sample.
  std::vector<std::string> closing;
  std::size_t end = 0;      // the text's bytes, then the closing signal's characters
  std::size_t at = 0;       // where the next character is
  int startSecond = 0;      // [s since midnight] when the opening signal had been sounded
  PlayKeys keys;
  QueuedAhead ahead;
};

// Esc: the sound stops at the speaker, no display write of this play is
// made any more (PlayScope drops them), and no box follows.
bool leavePlay() {
  CloseSound();
  clearPlayConditions();
  return false;
}

// Esc typed once a character has been queued: what it left playing is cut too.
bool leavePlayAtOnce() {
  silenceAtOnce();
  return leavePlay();
}

// Mode 4 shows its one character large.
void showOnDisplay(std::int16_t mode, const std::string& shown) {
  if (mode == LessonMode::LearnByTyping) platform::setFontSize(Control::Display, kLearnTypeFontPoints);
  platform::setText(Control::Display, shown);
}

// The device opened, on the air for every play of text but the speed test
// (which measures the code itself), and the opening signal sounded. False
// when Esc left the play.
bool openPlay(Play& play) {
  platform::setText(Control::Display, " ");
  const bool onTheAir = play.mode != LessonMode::SpeedTest;
  play.headCopy = onTheAir && conditions.headCopy;
  if (onTheAir)
    setPlayConditions(conditions);
  else
    clearPlayConditions();
  OpenSound();
  SetVoiceAccent(1, settings.tempo, 255, 1, 200);
  // The keys typed during the play are the play's from its first sound on:
  // START, clicked, holds the focus, and a key typed into a control is that
  // control's (an Esc in the opening signal was lost, and the play went on).
  platform::focusWindow(kMain);
  holdWhileMenuOpen();
  if (!CWSTART(play.mode, play.keys.watch())) return leavePlay();
  lesson.shownText.clear();
  play.startSecond = platform::secondsSinceMidnight();
  if (framedMode(play.mode)) play.closing = closingSignal(settings.language);
  play.end = play.text.size() + play.closing.size();
  return true;
}

// A key (or the PAUSE menu) asks to stop after the character being heard:
// the characters queued after it that the output has not taken are taken
// back, and the play goes on from the first of them after the box (or
// the menu). False when the output has taken them all: the box then comes
// after the last one queued. A key typed during the closing signal opens
// no box before the play's end (and none of the signal is taken back for it).
bool stopAfterHeard(Play& play) {
  const bool key = play.keys.pausePending();
  if (!key && !platform::menuHoldsProgram()) return false;
  const std::optional<QueuedChar> resume = key ? play.ahead.takeBackAfter(play.keys.pauseTypedUs(), play.text.size())
                                               : play.ahead.takeBackAfter(platform::monotonicUs(), play.end);
  if (!resume) return false;
  play.at = resume->at;
  lesson.shownText = resume->shownBefore;
  play.ahead.clear();
  if (key && play.keys.takePause()) {
    waitForPendingShows();
    PAUSE();
  }
  holdWhileMenuOpen();
  return true;
}

// The character at play.at.
struct PlayChar {
  std::string text;       // a lowercase letter sounds as its capital
  bool closing = false;   // one of the closing signal's, shown nowhere
  bool twoByte = false;   // only a loaded sentence holds one: shown whole and not sounded
  std::size_t next = 0;   // where the one after it is
};

PlayChar characterAt(const Play& play) {
  PlayChar c;
  c.closing = play.at >= play.text.size();
  if (c.closing) {
    c.text = play.closing[play.at - play.text.size()];
    c.next = play.at + 1;
    return c;
  }
  c.twoByte = isLeadByte(static_cast<unsigned char>(play.text[play.at])) && play.at + 1 < play.text.size();
  c.text = play.text.substr(play.at, c.twoByte ? 2 : 1);
  c.next = play.at + c.text.size();
  if (!c.twoByte && c.text[0] >= 'a' && c.text[0] <= 'z') c.text[0] = static_cast<char>(c.text[0] - 32);
  return c;
}

// How a character's sounding ended: heard, taken back with those after it
// (the play goes on from play.at), or left by Esc.
enum class Sounded { heard, takenBack, left };

// Sounds the character (not a two-byte one) and notes its start in `queued`.
Sounded soundCharacter(Play& play, const PlayChar& c, QueuedChar& queued) {
  if (c.twoByte) return Sounded::heard;
  const std::uint64_t before = lastStart();
  const Sounding sounding =
      CWCODE(play.keys.watch(), [&play] { return play.keys.pausePending() || platform::menuHoldsProgram(); });
  if (sounding == Sounding::left) return Sounded::left;
  queued.start = lastStart() != before ? lastStart() : 0;
  if (sounding == Sounding::interrupted) {
    if (queued.start != 0) play.ahead.add(queued);
    if (stopAfterHeard(play)) return Sounded::takenBack;
    if (!finishCWCODE(play.keys.watch())) return Sounded::left;
    queued.start = 0;  // already among those queued
  }
  return Sounded::heard;
}

// Adds the character to what the display shows once it has been heard,
// which with a deep output buffer comes after the next character has to be
// queued: the write waits in the display queue, made by whichever wait is
// running when it comes due. A character not sounded is shown with the one
// before it.
void showCharacter(const Play& play, const PlayChar& c, QueuedChar& queued) {
  if (c.closing) return;
  lesson.shownText += shownForm(c.text, settings.language);
  if (play.mode == LessonMode::LearnByTyping) lesson.shownText = "    " + lesson.shownText;
  if (!play.headCopy)
    queued.show = showWhenHeard([shown = lesson.shownText, mode = play.mode] { showOnDisplay(mode, shown); });
}

// After a character: mode 3's pause, then Esc, or the box a key asked for.
// False when Esc left the play.
bool betweenCharacters(Play& play) {
  if (play.mode == LessonMode::LearnLetters && !pauseAfterSounded(kLearnLettersPauseSteps, play.keys.watch()))
    return leavePlayAtOnce();
  platform::focusWindow(kMain);
  if (platform::endRequested()) throw ProgramEnd{};
  if (play.keys.left()) return leavePlayAtOnce();
  if (stopAfterHeard(play)) return true;
  if (play.at <= play.text.size() && play.keys.takePause()) {
    // The box opens over the character heard last, not the one before.
    waitForPendingShows();
    PAUSE();
    play.ahead.clear();
  }
  if (play.at == play.text.size()) showElapsed(play.startSecond);
  return true;
}

// One character of the text or of the closing signal, and what follows it.
// False when Esc left the play.
bool playCharacter(Play& play) {
  showElapsed(play.startSecond);
  const PlayChar c = characterAt(play);
  settings.currentChar = c.text;
  // While the PAUSE menu is open no character starts, wherever the play is.
  holdWhileMenuOpen();
  QueuedChar queued{play.at, lesson.shownText};
  switch (soundCharacter(play, c, queued)) {
    case Sounded::left:
      return leavePlay();
    case Sounded::takenBack:
      return true;
    case Sounded::heard:
      break;
  }
  play.at = c.next;
  showCharacter(play, c, queued);
  if (queued.start != 0) play.ahead.add(queued);
  return betweenCharacters(play);
}

// The text shown with head copy, and the play's end once its last mark (the
// closing signal's) has been heard: CWCODE returned well before, and the
// band fades once the sound closes. False when Esc left the play.
bool closePlay(Play& play) {
  if (play.headCopy) showWhenHeard([shown = lesson.shownText, mode = play.mode] { showOnDisplay(mode, shown); });
  waitForPendingShows();
  platform::paintNow();
  if (!waitUntilHeard(play.keys.watch())) return leavePlay();
  CloseSound();
  clearPlayConditions();
  return true;
}

// The pause box after the play, in MANUAL and in the speed test (not in the
// total lesson, which asks its own question). With head copy the text is
// shown only now, and the main loop clears the display as soon as the play
// returns: the box holds it there for the learner to check, in AUTO mode
// too. Mode 4 keeps its display until the next key, and the total lesson's
// MANUAL question holds it as well.
void pauseAtEnd(const Play& play) {
  const bool manual = lesson.advanceMode == AdvanceMode::ManualAdvance;
  const bool total = play.mode == LessonMode::TotalLesson;
  const bool holdToCheck = play.headCopy && play.mode != LessonMode::LearnByTyping && !(total && manual);
  if (((manual || play.mode == LessonMode::SpeedTest) && !total) || holdToCheck) PAUSE(holdToCheck && !manual ? 1 : 0);
}

}  // namespace

bool playing() { return lesson.playing; }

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

bool SET() {
  if (lesson.lessonMode == LessonMode::ReceiveSentence) return chooseSentence();
  CWMAKE(lesson.lessonMode);
  if (lesson.lessonMode == LessonMode::SpeedTest) lesson.playText = kSpeedTestText;
  return true;
}

void BUTTON1_ON(platform::WindowId) {
  if (playing()) {
    platform::beep();
    return;
  }
  if (lesson.lessonMode == LessonMode::SpeedTest) {
    settings.language = 1;
    platform::setChecked(Control::English, true);
    platform::setChecked(Control::Japanese, false);
  }
  if (!SET()) return;
  CWSOUND();
  lesson.lastPlayLanguage = settings.language;
}

void BUTTON9_ON(platform::WindowId) {
  // In the callsign speed test and the exchange drill REPEAT is the repeat
  // key of the call or exchange that waits; in a PILEUP run, AGN?; in QSO
  // COPY the QSO sounded again.
  if (callsignAnswerWaits() || exchangeCopyWaits() || pileupRunGoes() || qsoCopyGoes()) return platform::typeKeys("*");
  if (playing() || settings.language != lesson.lastPlayLanguage) {
    platform::beep();
    return;
  }
  CWSOUND();
}

void PAUSE(int icon) {
  lesson.boxAnswer = static_cast<float>(platform::messageBox(kMain, "PAUSE", sj("Are you ready？"), 0, icon));
}

bool CWSOUND() { return CWSOUND(lesson.lessonMode); }

bool CWSOUND(std::int16_t mode) {
  if (lesson.playText.empty()) return true;
  PlayScope scope;
  Play play(mode, lesson.playText);
  if (!openPlay(play)) return false;
  while (play.at < play.end)
    if (!playCharacter(play)) return false;
  if (!closePlay(play)) return false;
  pauseAtEnd(play);
  return true;
}

}  // namespace kl
