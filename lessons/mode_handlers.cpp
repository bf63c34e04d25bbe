// SPDX-License-Identifier: GPL-3.0-or-later
// The MENU commands that choose the lesson mode, and the MODE commands.
#include "lessons/main_loop.h"
#include "lessons/lesson_state.h"
#include "seams/window.h"

namespace kl {

using platform::Control;

namespace {

// Each mode handler sets the mode and its caption and does nothing else.
void chooseMode(LessonMode mode, const char* caption) {
  // Only the shared state changes here. No lesson is started or ended by a handler, so whatever
  // acts on the choice has to read lesson.lessonMode for itself.
  lesson.lessonMode = mode;
  platform::setText(Control::ModeName, caption);
}

}  // namespace

// The window argument stays unnamed in these handlers, so the result is the same whichever window
// sent the command.
void LTXT_ON(platform::WindowId) {
  chooseMode(LessonMode::ReceiveSentence, " 1:RECEIVE SENTENCE");
  platform::makeActive(platform::WindowId::MainForm);
}
// Nothing ties the number in a caption to its enum value, so a change to one has to be made in the
// other by hand.
void LRDM_ON(platform::WindowId) { chooseMode(LessonMode::ReceiveRandomLetters, " 2:RECEIVE RANDOM LETTERS"); }
void LTR_ON(platform::WindowId) { chooseMode(LessonMode::LearnLetters, " 3:LEARN LETTERS"); }
void LBK_ON(platform::WindowId) { chooseMode(LessonMode::LearnByTyping, " 4:LEARN by typing"); }
void CHK_ON(platform::WindowId) { chooseMode(LessonMode::AnswerByTyping, " 5:ANSWER by typing"); }
void KYOUKA_ON(platform::WindowId) { chooseMode(LessonMode::CramLesson, " 6:CRAM LESSON"); }
void SOUGOU_ON(platform::WindowId) { chooseMode(LessonMode::TotalLesson, " 7:TOTAL LESSON"); }
void COURSE_ON(platform::WindowId) { chooseMode(LessonMode::CourseLesson, " 8:COURSE"); }
void SEND_ON(platform::WindowId) { chooseMode(LessonMode::SendLesson, " 9:SEND"); }
void ICR_ON(platform::WindowId) { chooseMode(LessonMode::IcrDrill, " ICR"); }
void TEST_ON(platform::WindowId) { chooseMode(LessonMode::SpeedTest, " 0:SPEED TEST"); }

// The advance mode is a field apart from the lesson mode: choosing it leaves lessonMode and the
// caption as they are.
void AUT_ON(platform::WindowId) { lesson.advanceMode = AdvanceMode::AutoAdvance; }
void MAN_ON(platform::WindowId) { lesson.advanceMode = AdvanceMode::ManualAdvance; }

}  // namespace kl
