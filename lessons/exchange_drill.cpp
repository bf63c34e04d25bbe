// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the lesson is written: it ends at once.
#include "lessons/exchange_drill.h"

#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"

namespace kl {

void EXCHANGECOPY() {
  OFBTN();
  endLesson();
}

void EXCH_ON(platform::WindowId) {
  lesson.lessonMode = LessonMode::ExchangeCopy;
  platform::setText(platform::Control::ModeName, " EXCHANGE COPY");
}

}  // namespace kl
