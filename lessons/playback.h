// SPDX-License-Identifier: GPL-3.0-or-later
// The playback driver: plays a text character by character with its display,
// START and REPEAT, and the pause box.
#pragma once

#include <cstdint>

#include "seams/window.h"

namespace kl {

// START: in the speed test switches to ENGLISH, lets SET choose the text and
// plays it; remembers the language it was played in. Refused with a beep
// while a play is running (a START given inside a lesson's play).
void BUTTON1_ON(platform::WindowId source);
// REPEAT: plays lesson.playText again, or beeps when the language is not the
// one of the last START (or there was none).
void BUTTON9_ON(platform::WindowId source);

// Chooses lesson.playText for START from lesson.lessonMode. Returns false
// when there is nothing to play (mode 1 with the built-in sentences switched
// off and none loaded in this language: one beep and a message box).
bool SET();
// The sentence of mode 1's START, drawn from the store in the current
// language into lesson.playText; false (with its beep and box) when there
// is none to draw.
bool chooseSentence();

// Plays lesson.playText. The first form plays in lesson.lessonMode; an
// interactive lesson passes its own mode, so that a mode chosen from the menu
// meanwhile changes neither its signals nor its display. An empty text plays
// nothing and leaves the device closed.
//
// Esc typed during the play leaves it at once: the sound stops at the
// speaker, the display writes still due are dropped, no pause box follows,
// and false is returned (the lessons then end). Any other key shows the
// pause box after the character that sounds. True when the play ran to
// its end.
bool CWSOUND();
bool CWSOUND(std::int16_t mode);

// True while CWSOUND plays (START and REPEAT refuse to start a second play).
bool playing();

// The pause box: "Are you ready？" with OK and the stop-sign icon (0), or
// the question mark (1) where it only holds a head copy; its answer goes to
// lesson.boxAnswer.
void PAUSE(int icon = 0);

}  // namespace kl
