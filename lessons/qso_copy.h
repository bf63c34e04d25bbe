// SPDX-License-Identifier: GPL-3.0-or-later
// QSO COPY, whole QSOs from the grammar sounded as head copy, then questions on what they told, each judged.
#pragma once

#include "seams/window.h"

namespace kl {

// Reads the keyboard itself until the learner leaves; ends through endLesson().
void QSOCOPY();

// True while QSO COPY goes: REPEAT then types its "*" (the QSO sounded again).
bool qsoCopyGoes();

// The MENU command: chooses it (lesson.lessonMode and Text1).
void QSO_ON(platform::WindowId source);

}  // namespace kl
