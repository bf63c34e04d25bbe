// SPDX-License-Identifier: GPL-3.0-or-later
// EXCHANGE COPY, contest exchanges sounded at contest speed with cut numbers, typed and judged field by field.
#pragma once

#include "seams/window.h"

namespace kl {

// Reads the keyboard itself until the learner leaves; ends through endLesson().
void EXCHANGECOPY();

// The MENU command: chooses it (lesson.lessonMode and Text1).
void EXCH_ON(platform::WindowId source);

}  // namespace kl
