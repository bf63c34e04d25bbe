// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide settings of how Morse code sounds, and the edition.
#pragma once

#include <cstdint>
#include <string>

namespace kl {

struct Settings {
  std::int16_t tempo = 140;        // tempo handed to the sound device; 140 = 100 letters/min
  std::int16_t toneNote = 33;      // voice-note value of every mark; 33 = 698 Hz
  std::int16_t language = 1;       // 1 ENGLISH, 2 JAPANESE
  std::int16_t speedLpm = 0;       // letters per minute shown in Edit1
  std::int16_t toneHz = 0;         // hertz shown in Edit2
  float spacing = 5;               // SPACE: 0..9 characters per group, 10 RANDOM
  std::string spacingLabel = "5";  // what Text8 shows for spacing
  std::string currentChar;         // the one character handed to CWCODE
};

extern Settings settings;

// Back to the start-up values.
void resetSettings();

}  // namespace kl
