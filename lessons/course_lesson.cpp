// SPDX-License-Identifier: GPL-3.0-or-later
// 8: COURSE. One character at a time from the learnt set, answered by
// typing and judged as in mode 5; the next character added when the gate
// holds, first sounded three times with its display; every few minutes a
// copy block heard whole and written down as a line. Enter or Esc at any
// wait for a key leaves; neither is ever an answer.
#include <cstdint>
#include <string>
#include <vector>

#include "lessons/answer_judgement.h"
#include "lessons/copy_blocks.h"
#include "lessons/copy_score.h"
#include "lessons/course_display.h"
#include "lessons/course_lesson.h"
#include "lessons/course_record.h"
#include "lessons/course_state.h"
#include "lessons/interactive_lessons.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/playback.h"
#include "lessons/shown_form.h"
#include "lessons/typed_key.h"
#include "morse/conditions.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/signals.h"
#include "morse/sound_service.h"
#include "seams/clock.h"
#include "seams/window.h"
#include "record/recorder.h"
#include "runtime/basic.h"
#include "runtime/runtime.h"
#include "runtime/text.h"

namespace kl {

using platform::Control;

namespace {

constexpr double kVerdictPoints = 34;     // [pt] of Text10 while a copy is typed
constexpr double kCoursePoints = 18;      // [pt] of Text10 with a verdict above the course's figures
constexpr double kNewPoints = 120;        // [pt] of a new character's display
constexpr int kNewSoundings = 3;          // a new character is heard this often before it is asked
constexpr int kBetweenSoundingsSteps = 80;  // [10 ms] between them
constexpr std::int64_t kPlaceRetryMs = 1000;  // [ms] between tries to read a place another program holds
// The repeat key that works whatever the kana lock, after the status line's own text.
constexpr const char* kRepeatAnyLock = "   [Space]REPEAT (kana lock on or off)";

// Sounds one text (a character, or a block with its blanks) in the course's
// own mode, so that no end signal follows whatever is chosen meanwhile;
// under the conditions, as every lesson's questions are.
void soundText(const std::string& text) {
  setPlayConditions(conditions);
  OpenSound();
  SetVoiceAccent(1, settings.tempo, 255, 1, 200);
  // Esc silences the sound at once; the key stays queued for the answer.
  bool heard = true;
  for (char c : text) {
    settings.currentChar = std::string(1, c);
    if (!(heard = CWCODE(escIsNext))) break;
  }
  // CWCODE returns well before the last character is heard: the band and
  // what follows wait for the ear.
  if (heard && CWEND(LessonMode::CourseLesson, escIsNext)) waitUntilHeard(escIsNext);
  CloseSound();
  clearPlayConditions();
}

// The status line while a question waits.
void showQuestionStatus() {
  platform::setText(Control::Status, sj(" [*]REPEAT") + lesson.quitPrompt + sj(kRepeatAnyLock));
}

// The verdict (or a blank line while a question waits) above the course's
// own figures, which so stay in sight while the course runs.
void showCourse(int language, const std::string& firstLine) {
  platform::setFontSize(Control::Display, kCoursePoints);
  platform::setText(Control::Display, firstLine + "\r\r" + courseFiguresText(courseOf(language), language));
}

void showVerdict(int language, const std::string& keyIn, const std::string& verdict) {
  showCourse(language, sj("→") + keyIn + verdict);
}

void leave() {
  platform::setFontSize(Control::Display, lesson.savedFontSize);
  endLesson();
}

bool leaves(const TypedKey& key) { return key.code == keyEnter || key.code == keyEsc; }

void introduce(std::uint8_t character) {
  const std::string c(1, static_cast<char>(character));
  platform::setText(Control::Status, sj(" New character: ") + shownForm(c, settings.language));
  platform::setFontSize(Control::Display, kNewPoints);
  for (int i = 0; i < kNewSoundings; ++i) {
    platform::setText(Control::Display, sj("    ") + shownForm(c, settings.language));
    soundText(c);
    // Silence at the speaker after the character's own three units.
    pauseAfterSounded(kBetweenSoundingsSteps, {});
  }
  platform::setFontSize(Control::Display, lesson.savedFontSize);
  showQuestionStatus();
}

// A block heard whole, then typed as one line and Enter; an empty line is
// nothing copied, scored and kept as well. The line sent and the line copied
// are then shown one above the other, held until a key: Space hears the
// block again, Enter again leaves, any other key goes on with the questions.
void copyBlock(int language) {
  const std::string block = buildCopyBlock(learntText(courseOf(language)), language, kCopyBlockItems);
  platform::setText(Control::Status, sj(" Copy block: listen to the end, then type it.  [Enter] when done"));
  // The last verdict stays in sight while the block sounds.
  soundText(block);
  platform::setFontSize(Control::Display, kVerdictPoints);
  platform::setText(Control::Display, "  ");
  std::string copied;
  for (;;) {
    const TypedKey key = waitTypedKey();
    if (key.code == keyEsc) leave();
    if (key.code == keyEnter) break;
    if (key.code == 8) {  // backspace: a key of the main window is one byte, so one byte is one character
      if (!copied.empty()) copied.pop_back();
    } else if (key.code >= 32) {
      copied += foldedAnswer(key.text, key.code);
    }
    platform::setText(Control::Display, copied.empty() ? std::string("  ") : copied);
  }
  const std::vector<CopyColumn> columns = alignCopy(block, copied);
  const CopyScore s = scoreOf(columns);
  recordCopyBlock(language, block, copied, s);
  platform::setFontSize(Control::Display, lesson.savedFontSize);
  platform::setText(Control::Display, copyResultText(columns));
  platform::setText(Control::Status, copyScoreText(s, normalCopy(copied).empty()) + sj("  [Space]REPEAT") +
                                         lesson.quitPrompt);
  for (;;) {
    const TypedKey key = waitTypedKey();
    if (leaves(key)) leave();
    if (!asksRepeat(foldedAnswer(key.text, key.code))) break;
    soundText(block);
  }
  showQuestionStatus();
}

// While another program holds the record the course's place cannot be
// read, and a course begun afresh over it would be lost: the course waits,
// trying again every so often. Enter or Esc leaves; other keys are not answers yet.
void waitForThePlace(int language) {
  while (!loadCourse(language)) {
    platform::setText(Control::Status,
                      sj(" The practice record is held by another program: the course waits for it.") +
                          lesson.quitPrompt);
    std::string key;
    waitUntil([&key] { return !(key = nextKey()).empty(); }, platform::monotonicMs() + kPlaceRetryMs);
    if (key == "\r" || key == "\x1b") leave();
  }
}

}  // namespace

void introduceCourseCharacter(std::uint8_t character) { introduce(character); }
void waitForCoursePlace(int language) { waitForThePlace(language); }

void COURSELESSON() {
  OFBTN();
  platform::focusWindow(platform::WindowId::MainForm);
  const int language = settings.language;
  waitForThePlace(language);
  recordPassStart();
  showQuestionStatus();
  // A character never answered yet (the first two of a new course) is
  // heard first, as a new one is.
  for (const LearntCharacter& c : courseOf(language).learnt) {
    bool answered = false;
    for (const Outcome& o : courseOf(language).history) answered = answered || o.expected == c.character;
    if (!answered) introduce(c.character);
  }
  std::size_t introduced = courseOf(language).learnt.size();
  std::int64_t blockDueMs = platform::monotonicMs() + kCopyBlockEveryMs;
  for (;;) {
    CourseLanguage& place = courseOf(language);
    if (place.learnt.size() > introduced) {
      introduced = place.learnt.size();
      introduce(place.learnt.back().character);
    } else if (platform::monotonicMs() >= blockDueMs) {
      copyBlock(language);
      blockDueMs = platform::monotonicMs() + kCopyBlockEveryMs;
    }
    const std::string question(1, static_cast<char>(nextQuestion(language)));
    for (;;) {  // until the question has a verdict
      soundText(question);
      recordSounded();
      showWhenHeard([language] { showCourse(language, "  "); });
      waitForPendingShows();
      const TypedKey key = waitTypedKey();
      if (leaves(key)) leave();  // Esc is no answer: nothing judged, nothing recorded
      const std::string keyIn = foldedAnswer(key.text, key.code);
      if (asksRepeat(keyIn)) {
        recordReplay();
        continue;
      }
      const Judgement judgement = judgeAnswer(keyIn, key.code, question);
      if (judgement == kanaLockNeeded || judgement == kanaLockToRelease) {
        platform::beep();
        showVerdict(language, keyIn,
                    judgement == kanaLockNeeded ? sj("   かなキーを押してください！") : sj("   かなキーを解除してください"));
        continue;
      }
      const bool right = judgement == judgedRight;
      if (!right) {
        platform::beep();
        platform::beep();
      }
      const std::optional<int> reactionMs = recordAnswer(question, keyIn, right);
      courseAnswer(language, {static_cast<std::uint8_t>(question[0]),
                              static_cast<std::uint8_t>(keyIn.empty() ? 0 : keyIn[0]), right, reactionMs});
      // The figures shown with the verdict count this answer.
      showVerdict(language, keyIn, right ? sj("        You're right！") + question : sj("      Wrong！ Answer is") + question);
      break;
    }
  }
}

}  // namespace kl
