// SPDX-License-Identifier: GPL-3.0-or-later
// Speed and tone in the user's units (letters per minute, hertz) and in the
// sound device's (tempo, note value). Pure arithmetic, shared by the speed
// and tone boxes and by the audio export.
#pragma once

#include <cstdint>

namespace kl {

inline constexpr std::int16_t defaultTempo = 140;     // 100 letters per minute
inline constexpr std::int16_t defaultToneNote = 33;   // 698 Hz
inline constexpr std::int16_t lowestToneNote = 1;     // 110 Hz
inline constexpr std::int16_t highestToneNote = 80;   // 10548 Hz
// The slowest and fastest tempos the speed box keeps and its arrows reach,
// and the fastest speed it shows for them.
inline constexpr std::int16_t slowestTempo = 32;   // 22.86 letters per minute, shown as 23
inline constexpr std::int16_t fastestTempo = 254;  // 181.43 letters per minute, shown as 181
inline constexpr int fastestLpm = 181;             // [letters/min]

// A typed speed is taken when it lies strictly between 22 and 182 letters
// per minute.
bool typedSpeedAccepted(double lettersPerMinute);
// tempo = letters per minute x 7 / 5, halves away from zero.
std::int16_t tempoForSpeed(double lettersPerMinute);
// Letters per minute shown for a tempo: tempo x 5 / 7, halves away from zero.
std::int16_t speedForTempo(int tempo);
// Hertz shown for a note: INT(110 x 2^((note - 1) / 12)). Fails with
// errOverflow when it does not fit 16 bits (a note above 99).
std::int16_t shownHzForNote(int toneNote);

}  // namespace kl
