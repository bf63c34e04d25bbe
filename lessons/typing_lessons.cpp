// SPDX-License-Identifier: GPL-3.0-or-later
// 4: LEARN by typing sounds whatever key is typed; 5: ANSWER by typing sounds
// one random character at a time and judges the key typed for it.
#include <cstdint>
#include <string>

#include "lessons/answer_judgement.h"
#include "lessons/interactive_lessons.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/playback.h"
#include "lessons/random_groups.h"
#include "lessons/typed_key.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/signals.h"
#include "morse/sound_service.h"
#include "runtime/basic.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "morse/conditions.h"
#include "seams/window.h"
#include "record/recorder.h"

namespace kl {

using platform::Control;

namespace {

constexpr double kVerdictPoints = 34;  // [pt] of Text10 while a verdict shows

// Shown after the status line's own text: the repeat key that works
// whatever the kana lock.
constexpr const char* kRepeatAnyLock = "   [Space]REPEAT (kana lock on or off)";

// Sounds one question character on its own, with the accent of the current
// tempo. The lesson's own mode keeps the end signal silent whatever mode is
// chosen from the menu meanwhile. False when Esc was typed while it sounded
// (the sound stops at once); a key typed before the Esc is the answer and
// stays queued.
bool soundQuestion(const std::string& question) {
  setPlayConditions(conditions);
  OpenSound();
  SetVoiceAccent(1, settings.tempo, 255, 1, 200);
  settings.currentChar = question;
  bool sounded = CWCODE(takeEscIfNext);
  if (sounded) CWEND(LessonMode::AnswerByTyping);
  // The band fades when the sound closes: not before the question is heard.
  if (sounded) sounded = waitUntilHeard(takeEscIfNext);
  CloseSound();
  clearPlayConditions();
  return sounded;
}

// Enter or Esc during a question: the lesson ends at once, with no score.
[[noreturn]] void leaveAnswering() {
  platform::setFontSize(Control::Display, lesson.savedFontSize);
  endLesson();
}

void showVerdict(const std::string& keyIn, const std::string& verdict) {
  platform::setText(Control::Display, sj("→") + keyIn + verdict);
}

// One pass over a fresh question text. Returns at the score; Enter during a
// question ends the lesson at once, with no score.
void answerPass() {
  OFBTN();
  // The disabled START button held the focus: keys typed (the kana lock
  // among them) while the first question sounds go to the window.
  platform::focusWindow(platform::WindowId::MainForm);
  CWMAKE(LessonMode::AnswerByTyping);
  const std::string lessonText = lesson.playText;  // the lesson's own copy
  recordPassStart();
  int correctCount = 0;
  platform::setText(Control::Status, sj(" [*]REPEAT") + lesson.quitPrompt + kRepeatAnyLock);

  std::size_t position = 0;  // 0-based here
  while (position < lessonText.size()) {
    // The judgement is made against this copy: nothing a command does to
    // settings.currentChar while the question sounds or waits can change it.
    const std::string question = lessonText.substr(position, 1);
    if (!soundQuestion(question)) leaveAnswering();
    recordSounded();
    // The last verdict stays until the question has been heard (with a deep
    // output buffer, after CWCODE has returned).
    showWhenHeard([] { platform::setText(Control::Display, "  "); });
    waitForPendingShows();

    const TypedKey key = waitTypedKey();
    if (key.code == keyEnter) leaveAnswering();
    const std::string keyIn = foldedAnswer(key.text, key.code);
    if (asksRepeat(keyIn)) {  // the same character sounds again
      recordReplay();
      continue;
    }

    const Judgement judgement = judgeAnswer(keyIn, key.code, question);
    platform::setFontSize(Control::Display, kVerdictPoints);
    // The beeps are queued before the next sound (the same character again,
    // or the next question), which starts three units after they end.
    switch (judgement) {
      case kanaLockNeeded:
        queueBeep();
        showVerdict(keyIn, sj("   かなキーを押してください！"));
        continue;
      case kanaLockToRelease:
        queueBeep();
        showVerdict(keyIn, sj("   かなキーを解除してください"));
        continue;
      case judgedRight:
        showVerdict(keyIn, sj("        You're right！") + question);
        ++correctCount;
        break;
      case judgedWrong:
        queueBeep();
        queueBeep();
        showVerdict(keyIn, sj("      Wrong！ Answer is") + question);
        break;
    }
    recordAnswer(question, keyIn, judgement == judgedRight);
    ++position;  // the verdict stays on screen while the next one sounds
  }
  platform::setText(Control::Display, numberText(correctCount) + "letters OK of" +
                                  numberText(static_cast<double>(lessonText.size())) + "letters");
}

}  // namespace

void LEARNTYPE() {
  for (;;) {
    // The option buttons show no language while the keys are the user's.
    platform::setChecked(Control::English, false);
    platform::setChecked(Control::Japanese, false);
    OFBTN();
    platform::setText(Control::Status, lesson.quitPrompt);
    const TypedKey key = waitTypedKey();
    if (key.code == keyEnter) endLesson();
    lesson.playText = key.text;
    if (!CWSOUND(LessonMode::LearnByTyping)) endLesson();  // Esc while it sounded
  }
}

void ANSWERTYPE() {
  for (;;) {
    answerPass();
    const TypedKey key = waitTypedKey();
    if (key.code == keyEnter || key.code == keyEsc) endLesson();
  }
}

}  // namespace kl
