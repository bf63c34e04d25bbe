// SPDX-License-Identifier: GPL-3.0-or-later
// Sounding one character.
#pragma once

#include <functional>

namespace kl {

// Sounds settings.currentChar: queues its notes on voice 1, starts the
// device, waits (the window alive), stops it. It returns when the
// character's last mark has ended at the speaker, or, if the output's latency
// makes that later, when the next character must be queued to follow on the
// very sample; the silence after the character stays queued, so the next one
// keeps its three-unit gap. So CWCODE may return before the character has
// been heard: lastMarkHeardAtUs() (sound_service.h) tells when it is, and
// showWhenHeard times the display to it. Returns at once for a character
// without a row or while the device is closed. Never opens, closes or
// changes the tempo.
void CWCODE();
// The same, left as soon as `leave` holds while the character sounds (it is
// asked at every wake-up of the wait, a typed key among them): the sound is
// then silenced at once (silenceAtOnce, sound_service.h) and false returned.
// True when the character has sounded.
bool CWCODE(const std::function<bool()>& leave);

// Hands `show` (a display write) to the pending display updates (runtime.h),
// due when the character CWCODE sounded last has been heard by the audio
// clock, and returns at once: the display follows the ear whatever the
// output's latency, and the next character can still be queued in time.
// Due at once while the clock cannot tell, or when that moment has passed;
// for a character without a mark, that is the moment of the one before it.
void showWhenHeard(std::function<void()> show);

}  // namespace kl
