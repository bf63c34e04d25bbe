// SPDX-License-Identifier: GPL-3.0-or-later
// 9:SEND, the lesson of sending on the key, entered from the main loop in
// its own mode. It listens to the key the KEY dialog sets (the window's keys,
// a MIDI adapter, a serial port), and is chosen three ways in the lesson:
//   [1] key it back  a character, a group or a word of the course's learnt
//                    set is heard, then keyed back, and judged;
//   [2] send a text  a sentence, a line of groups, callsigns or a copy block
//                    is shown, sent, and aligned with what was decoded;
//   [3] free keying  the live decode and the fist's running figures.
// After each item and for the whole run, the fist report; every character
// sent goes into the record with its timing. Enter or Esc leaves.
#pragma once

#include <cstdint>

namespace kl {

// How long the key stays up before an item counts as sent [ms]: key it
// back waits for the end of a word, a text for the end of the sending.
inline constexpr std::int64_t kItemDoneMs = 1500;
inline constexpr std::int64_t kTextDoneMs = 3000;

void SENDLESSON();

}  // namespace kl
