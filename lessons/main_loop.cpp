#include "lessons/main_loop.h"

#include "lessons/interactive_lessons.h"
#include "lessons/lesson_state.h"
#include "morse/settings.h"
#include "morse/signals.h"
#include "morse/sound_service.h"
#include "runtime/basic.h"
#include "runtime/runtime.h"
#include "platform/window.h"

namespace kl {
namespace {

constexpr platform::WindowId kMain = platform::WindowId::MainForm;

// What OFBTN and ONBTN switch, in order. Labels and the menu stay usable.
constexpr const char* kLessonLockedControls[] = {
    "Button1", "Button2", "Button3", "Button4", "Button5", "Button6", "Button7", "Button8", "Button9",
    "Radio1",  "Radio2",  "Radio3",  "Radio4",  "Check1",  "Check2",  "Check3",  "Edit1",   "Edit2",
};

void enableLessonLockedControls(bool enabled) {
  for (const char* name : kLessonLockedControls) platform::setEnabled(name, enabled);
}

// Nothing is normally open here: this only makes sure the device is not left
// open by a play that was left early. With the device closed it is silent.
void closeDevice() {
  CWEND(lesson.lessonMode);
  CloseSound();
}

// Steps 1 to 7 of a pass: the controls shown from the settings.
void refreshControls() {
  platform::setChecked("Radio3", lesson.advanceMode == 1);
  platform::setChecked("Radio4", lesson.advanceMode == 2);
  platform::setChecked("Radio1", settings.language == 1);
  platform::setChecked("Radio2", settings.language == 2);
  platform::setChecked("Check1", lesson.lettersRatio > 0);
  platform::setChecked("Check2", lesson.numbersRatio > 0);
  platform::setChecked("Check3", lesson.symbolsRatio > 0);
  platform::setText("Text5", numberText(lesson.lettersRatio));
  platform::setText("Text6", numberText(lesson.numbersRatio));
  platform::setText("Text7", numberText(lesson.symbolsRatio));
  platform::setText("Text8", settings.spacingLabel);
  platform::setText("Text9", " ");
  platform::setText("Text10", " ");
  platform::setText("Text2", " ");
  platform::enableMenu("DUMMY2", false);
  if (lesson.lessonMode == 3) platform::enableMenu("DUMMY2", true);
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
    case 4:
      LBK_ON(kMain);
      LEARNTYPE();
      break;
    case 5:
      CHK_ON(kMain);
      ANSWERTYPE();
      break;
    case 6:
      KYOUKA_ON(kMain);
      platform::enableMenu("DUMMY2", true);
      CRAMLESSON();
      break;
    case 7:
      SOUGOU_ON(kMain);
      platform::enableMenu("DUMMY2", true);
      TOTALLESSON();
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
  platform::setFontSize("Text10", lesson.savedFontSize);
  if (lesson.lessonMode == 9) LTXT_ON(kMain);
  for (;;) {
    refreshControls();
    if (runInteractiveLesson()) return;
    // Step 9: the idle wait, with the device closed around it.
    closeDevice();
    platform::setFocus("Button1");
    waitOneHandler();
    closeDevice();
    platform::setText("Text10", " ");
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
