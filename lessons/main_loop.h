// SPDX-License-Identifier: GPL-3.0-or-later
// The main loop, the lesson modes and the enabling of the controls around the
// interactive lessons.
#pragma once

#include "seams/window.h"

namespace kl {

// Runs for the rest of the program: brings the controls up to date with the
// settings, then enters the interactive lesson of modes 4 to 7, or waits
// until one command has been handled (modes 1, 2, 3, 9). A failure of one of
// its steps goes to the error handler and the loop starts again at its top.
[[noreturn]] void MAINLOOP();

// How every interactive lesson ends: mode 1 with its caption, the controls
// enabled, and the main loop again at its top. The loop is not entered anew:
// this unwinds to it (LessonEnd), so the stack never grows. A lesson that
// returns normally is ended the same way.
[[noreturn]] void endLesson();
struct LessonEnd {};  // thrown by endLesson; only MAINLOOP catches it

// Disable / enable START, QUIT, the speed and tone buttons, REPEAT, the
// option buttons, the check boxes and both edit boxes, in that order.
void OFBTN();
void ONBTN();

// The MENU commands: each sets lesson.lessonMode and the caption in Text1.
void LTXT_ON(platform::WindowId source);    // 1 (also makes the main window active)
void LRDM_ON(platform::WindowId source);    // 2
void LTR_ON(platform::WindowId source);     // 3
void LBK_ON(platform::WindowId source);     // 4
void CHK_ON(platform::WindowId source);     // 5
void KYOUKA_ON(platform::WindowId source);  // 6
void SOUGOU_ON(platform::WindowId source);  // 7
void COURSE_ON(platform::WindowId source);  // 8, the course
void SEND_ON(platform::WindowId source);    // 9, sending on the key
void ICR_ON(platform::WindowId source);     // ICR, the instant recognition drill
void TEST_ON(platform::WindowId source);    // 9, the speed test
// The MODE commands (and Radio3, Radio4).
void AUT_ON(platform::WindowId source);     // AdvanceMode::AutoAdvance
void MAN_ON(platform::WindowId source);     // AdvanceMode::ManualAdvance

}  // namespace kl
