#include "lessons/lesson_state.h"

namespace kl {

LessonState lesson;

void resetLessonState() { lesson = LessonState{}; }

}  // namespace kl
