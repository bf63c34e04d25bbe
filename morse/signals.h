// SPDX-License-Identifier: GPL-3.0-or-later
// The opening and closing signals that frame a play in the receiving modes
// (lesson modes 1 and 2); silent in every other mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kl {

// HR HR, a word space, BT (ENGLISH) or the Wabun opening signal (JAPANESE),
// a word space. The caller has opened the device and set the accent.
// With `leave`, each character is sounded by CWCODE(leave): false once it
// held (the sound silenced), true when the signal has sounded whole.
bool CWSTART(std::int16_t lessonMode, const std::function<bool()>& leave = {});
// AR (ENGLISH) or the Wabun closing signal (JAPANESE), no space after it.
bool CWEND(std::int16_t lessonMode, const std::function<bool()>& leave = {});

// True in the modes that CWSTART and CWEND frame (they sound nothing in others).
bool framedMode(std::int16_t lessonMode);

// The characters that CWSTART and CWEND sound, in order, for `language`
// (1 ENGLISH, 2 JAPANESE): for whoever renders a framed text offline.
// Defined apart from CWSTART and CWEND (signal_characters.cpp), so that using
// them needs no sound device.
std::vector<std::string> openingSignal(int language);
std::vector<std::string> closingSignal(int language);

}  // namespace kl
