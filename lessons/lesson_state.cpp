// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/lesson_state.h"

namespace kl {

LessonState lesson;
RandomGroupState randomGroups;

void resetLessonState() {
  lesson = LessonState{};
  randomGroups = RandomGroupState{};
}

}  // namespace kl
