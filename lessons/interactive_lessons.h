// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive lessons that the main loop enters in modes 4 to 7. Each
// reads the keyboard itself and ends through endLesson() (main_loop.h); each
// plays and judges in its own mode, whatever is chosen from the menu while it
// runs (pass the mode to CWSOUND and CWMAKE).
#pragma once

namespace kl {

void LEARNTYPE();    // 4: LEARN by typing
void ANSWERTYPE();   // 5: ANSWER by typing
void CRAMLESSON();   // 6: CRAM LESSON
void TOTALLESSON();  // 7: TOTAL LESSON

}  // namespace kl
