// SPDX-License-Identifier: GPL-3.0-or-later
// PILEUP, working a pileup of callers: the learner's CQ, the callers answering at once, calls and exchanges typed and logged, the log checked at the end.
#pragma once

#include "seams/window.h"

namespace kl {

// Reads the keyboard itself until the learner leaves; ends through endLesson().
void PILEUP();

// The MENU command: chooses it (lesson.lessonMode and Text1).
void PILEUP_ON(platform::WindowId source);

}  // namespace kl
