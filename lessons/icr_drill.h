// SPDX-License-Identifier: GPL-3.0-or-later
// ICR, the instant character recognition drill, entered from the main loop
// in its own mode: the course's learnt set one character at a time, each to
// be answered within a deadline from the end of its last mark at the
// speaker, the speed stepping up while the learner keeps within it.
#pragma once

#include "lessons/icr_pace.h"

namespace kl {

// The drill's rules as the form at its start last set them (this run).
extern IcrRules icrRules;

// Reads the keyboard itself until Enter or Esc; ends through endLesson().
void ICRDRILL();

}  // namespace kl
