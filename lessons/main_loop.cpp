// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/main_loop.h"

#include "lessons/callsign_test.h"
#include "lessons/course_lesson.h"
#include "lessons/exchange_drill.h"
#include "lessons/icr_drill.h"
#include "lessons/pileup.h"
#include "lessons/qso_copy.h"
#include "lessons/send_lesson.h"
#include "lessons/interactive_lessons.h"
#include "lessons/lesson_state.h"
#include "morse/settings.h"
#include "morse/signals.h"
#include "morse/sound_service.h"
#include "runtime/basic.h"
#include "runtime/runtime.h"
#include "seams/window.h"

namespace kl {

using platform::Control;

namespace {

constexpr platform::WindowId kMain = platform::WindowId::MainForm;

// What OFBTN and ONBTN switch, in order. Labels and the menu stay usable.
constexpr Control kLessonLockedControls[] = {
    Control::Start,   Control::Quit,     Control::SpeedSet, Control::ToneReset, Control::SpeedUp, Control::SlowDown,
    Control::ToneUp,  Control::ToneDown, Control::Repeat,   Control::English,   Control::Japanese, Control::Auto,
    Control::Manual,  Control::Letters,  Control::Numbers,  Control::Symbols,   Control::Speed,    Control::Tone,
};

void enableLessonLockedControls(bool enabled) {
  for (Control control : kLessonLockedControls) platform::setEnabled(control, enabled);
}

// Nothing is normally open here: this only makes sure the device is not left
// open by a play that was left early. With the device closed it is silent.
void closeDevice() {
  CWEND(lesson.lessonMode);
  CloseSound();
}

// Steps 1 to 7 of a pass: the controls shown from the settings.
void refreshControls() {
  platform::setChecked(Control::Auto, lesson.advanceMode == AdvanceMode::AutoAdvance);
  platform::setChecked(Control::Manual, lesson.advanceMode == AdvanceMode::ManualAdvance);
  platform::setChecked(Control::English, settings.language == 1);
  platform::setChecked(Control::Japanese, settings.language == 2);
  platform::setChecked(Control::Letters, lesson.lettersRatio > 0);
  platform::setChecked(Control::Numbers, lesson.numbersRatio > 0);
  platform::setChecked(Control::Symbols, lesson.symbolsRatio > 0);
  platform::setText(Control::LettersRatio, numberText(lesson.lettersRatio));
  platform::setText(Control::NumbersRatio, numberText(lesson.numbersRatio));
  platform::setText(Control::SymbolsRatio, numberText(lesson.symbolsRatio));
  platform::setText(Control::GroupSize, settings.spacingLabel);
  platform::setText(Control::Status, " ");
  platform::setText(Control::Display, " ");
  platform::setText(Control::Elapsed, " ");
  platform::enableMenu(platform::MenuPopup::Pause, false);
  if (lesson.lessonMode == LessonMode::LearnLetters) platform::enableMenu(platform::MenuPopup::Pause, true);
}

// While it lives, lesson.inLesson tells the commands run meanwhile that a
// lesson reads the keys.
struct LessonUnderWay {
  LessonUnderWay() { lesson.inLesson = true; }
  ~LessonUnderWay() { lesson.inLesson = false; }
};

// Step 8: the interactive lesson of the mode, if it has one. Returns false
// for the modes that wait for a command instead. A lesson that returns
// normally is ended as endLesson ends it.
bool runInteractiveLesson() {
  const LessonUnderWay underWay;
  switch (lesson.lessonMode) {
    case LessonMode::LearnByTyping:
      LBK_ON(kMain);
      LEARNTYPE();
      break;
    case LessonMode::AnswerByTyping:
      CHK_ON(kMain);
      ANSWERTYPE();
      break;
    case LessonMode::CramLesson:
      KYOUKA_ON(kMain);
      platform::enableMenu(platform::MenuPopup::Pause, true);
      CRAMLESSON();
      break;
    case LessonMode::TotalLesson:
      SOUGOU_ON(kMain);
      platform::enableMenu(platform::MenuPopup::Pause, true);
      TOTALLESSON();
      break;
    case LessonMode::CourseLesson:
      COURSE_ON(kMain);
      COURSELESSON();
      break;
    case LessonMode::SendLesson:
      SEND_ON(kMain);
      SENDLESSON();
      break;
    case LessonMode::CallsignTest:
      CALLTEST_ON(kMain);
      CALLSIGNTEST();
      break;
    case LessonMode::IcrDrill:
      ICR_ON(kMain);
      ICRDRILL();
      break;
    case LessonMode::Pileup:
      PILEUP_ON(kMain);
      PILEUP();
      break;
    case LessonMode::ExchangeCopy:
      EXCH_ON(kMain);
      EXCHANGECOPY();
      break;
    case LessonMode::QsoCopy:
      QSO_ON(kMain);
      QSOCOPY();
      break;
    default:
      return false;
  }
  LTXT_ON(kMain);
  ONBTN();
  return true;
}

// The top of the loop, then its passes until a lesson has ended.
void runFromTop() {
  platform::setFontSize(Control::Display, lesson.savedFontSize);
  if (lesson.lessonMode == LessonMode::SpeedTest) LTXT_ON(kMain);
  for (;;) {
    refreshControls();
    if (runInteractiveLesson()) return;
    // Step 9: the idle wait, with the device closed around it.
    closeDevice();
    platform::setFocus(Control::Start);
    waitOneHandler();
    closeDevice();
    platform::setText(Control::Display, " ");
  }
}

}  // namespace

void OFBTN() { enableLessonLockedControls(false); }
void ONBTN() { enableLessonLockedControls(true); }

void endLesson() {
  LTXT_ON(kMain);
  ONBTN();
  throw LessonEnd{};
}

void MAINLOOP() {
  for (;;) {
    try {
      // A library exception of a step or a lesson becomes a failure of our
      // own, located at the loop, like any other.
      runStep([] { runFromTop(); });
    } catch (const LessonEnd&) {
      // A lesson ended: back to the top.
    } catch (const RunError& failure) {
      // A failure of one of the loop's own steps (or of a lesson's): the
      // error handler ends the program or returns, and the loop starts again.
      ErrorHandler report = errorHandler();
      if (!report) throw;
      report(failure);
    }
  }
}

}  // namespace kl
