// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the lesson is written: it ends at once.
#include "lessons/qso_copy.h"

#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"

namespace kl {

void QSOCOPY() {
  OFBTN();
  endLesson();
}

void QSO_ON(platform::WindowId) {
  lesson.lessonMode = LessonMode::QsoCopy;
  platform::setText(platform::Control::ModeName, " QSO COPY");
}

}  // namespace kl
