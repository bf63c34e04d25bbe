// SPDX-License-Identifier: GPL-3.0-or-later
// The MENU commands that choose the lesson mode, and the MODE commands.
#include "lessons/main_loop.h"
#include "lessons/lesson_state.h"
#include "seams/window.h"

namespace kl {

using platform::Control;

namespace {

// Each mode handler sets the mode and its caption and does nothing else.
void chooseMode(std::int16_t mode, const char* caption) {
  lesson.lessonMode = mode;
  platform::setText(Control::ModeName, caption);
}

}  // namespace

void LTXT_ON(platform::WindowId) {
  chooseMode(1, " 1:RECEIVE SENTENCE");
  platform::makeActive(platform::WindowId::MainForm);
}
void LRDM_ON(platform::WindowId) { chooseMode(2, " 2:RECEIVE RANDOM LETTERS"); }
void LTR_ON(platform::WindowId) { chooseMode(3, " 3:LEARN LETTERS"); }
void LBK_ON(platform::WindowId) { chooseMode(4, " 4:LEARN by typing"); }
void CHK_ON(platform::WindowId) { chooseMode(5, " 5:ANSWER by typing"); }
void KYOUKA_ON(platform::WindowId) { chooseMode(6, " 6:CRAM LESSON"); }
void SOUGOU_ON(platform::WindowId) { chooseMode(7, " 7:TOTAL LESSON"); }
void COURSE_ON(platform::WindowId) { chooseMode(8, " 8:COURSE"); }
void TEST_ON(platform::WindowId) { chooseMode(9, " 0:SPEED TEST"); }

void AUT_ON(platform::WindowId) { lesson.advanceMode = 1; }
void MAN_ON(platform::WindowId) { lesson.advanceMode = 2; }

}  // namespace kl
