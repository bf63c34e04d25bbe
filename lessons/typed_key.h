// SPDX-License-Identifier: GPL-3.0-or-later
// A key typed into the main window, as the interactive lessons read it.
#pragma once

#include <string>

namespace kl {

// Control keys the lessons act on.
constexpr unsigned char keyTab = 9;
constexpr unsigned char keyEnter = 13;
constexpr unsigned char keyEsc = 27;

struct TypedKey {
  std::string text;   // the one CP932 byte typed
  unsigned char code; // its value, before any case folding; above 127 a kana
};

// Gives the main window the keyboard focus and waits for the next key typed
// into it (the window alive, waiting commands run meanwhile).
TypedKey waitTypedKey();

// True, with the key taken, when the next key queued is Esc; any other key
// stays queued. For a sound that Esc leaves while later keys are answers.
bool takeEscIfNext();
// True when the next key queued is Esc, which stays queued: a sound that Esc
// silences at once while the wait after it reads the key.
bool escIsNext();

}  // namespace kl
