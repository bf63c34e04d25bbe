// SPDX-License-Identifier: GPL-3.0-or-later
// Sounding one character.
#pragma once

#include <cstdint>
#include <functional>

namespace kl {

// Sounds settings.currentChar: queues its notes on voice 1, starts the
// device, waits (the window alive), stops it. It returns when the
// character's last mark has ended at the speaker, or, if the output's latency
// and the program thread's slack make that later, when the next character
// must be queued to follow on the very sample (up to the device buffer and a
// fifth of a second ahead of the output); the silence after the character
// stays queued, so the next one keeps its three-unit gap. If the PAUSE menu
// opens before the output has taken any of the character, the character is
// taken back and queued again once the menu has closed. So CWCODE may return before the character has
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

// The same, with `interrupt` asked at every wake-up too (after `leave`):
// once it holds, the wait ends with the character still queued and playing,
// and interrupted is returned. The caller then either takes it back
// (withdrawStarts, sound_service.h) or lets it finish with finishCWCODE.
enum class Sounding { sounded, left, interrupted };
Sounding CWCODE(const std::function<bool()>& leave, const std::function<bool()>& interrupt);
// Waits for the character an interrupted CWCODE left playing, as CWCODE
// would have; false when `leave` held first (the sound silenced at once).
bool finishCWCODE(const std::function<bool()>& leave);

// Waits (the window alive) until the last mark queued has been heard, by the
// audio clock: before a play under the conditions closes the sound (the band
// fades from then) or the next step must follow what was heard. False, with
// the sound silenced at once, when `leave` (may be empty) held first.
bool waitUntilHeard(const std::function<bool()>& leave);

// A pause of `steps` of 10 ms as silence at the speaker: it counts from the
// moment everything queued (the last character and its own three units of
// silence) has gone to the output, not from CWCODE's return, which comes
// when the last mark is heard or well before it. Whatever follows then
// starts the pause's length after that silence, whatever the latency.
// False when `leave` (may be empty) held first.
bool pauseAfterSounded(int steps, const std::function<bool()>& leave);

// Hands `show` (a display write) to the pending display updates (runtime.h),
// due when the character CWCODE sounded last has been heard by the audio
// clock, and returns at once: the display follows the ear whatever the
// output's latency, and the next character can still be queued in time.
// Due at once while the clock cannot tell, or when that moment has passed;
// for a character without a mark, that is the moment of the one before it.
// Returns the update's serial (dropPendingShowsFrom, runtime.h).
std::uint64_t showWhenHeard(std::function<void()> show);

}  // namespace kl
