// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the lesson is written: it ends at once.
#include "lessons/pileup.h"

#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"

namespace kl {

void PILEUP() {
  OFBTN();
  endLesson();
}

void PILEUP_ON(platform::WindowId) {
  lesson.lessonMode = LessonMode::Pileup;
  platform::setText(platform::Control::ModeName, " PILEUP");
}

}  // namespace kl
