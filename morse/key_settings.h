// SPDX-License-Identifier: GPL-3.0-or-later
// The key's settings, kept in key.ini beside cond.ini. Each is a row of the
// key's settings table (key_fields.h), read alike by the file and the KEY
// dialog.
#pragma once

#include <string>

#include "morse/keyer.h"

namespace kl {

enum class KeyInputKind : int { Keyboard = 0, Mouse = 1, Midi = 2, Serial = 3 };

struct KeySettings {
  int input = 0;              // KeyInputKind
  int keyer = 0;              // KeyerKind
  int lettersPerMinute = 100; // the keyer's speed [letters/min]
  int weightTenths = 30;      // dah : dit x 10
  int keyboardPaddles = 0;    // 0 Left Ctrl = dit, Right Ctrl = dah; 1 "[" and "]"
  bool swapPaddles = false;   // dit and dah exchanged, for a left-handed sender
  int midiDitNote = 61;       // C#
  int midiDahNote = 62;       // D
  bool midiModeMessage = false;  // switch the adapter into MIDI mode first
  int serialDitLine = 0;      // 0 CTS, 1 DSR, 2 DCD
  int serialDahLine = 1;
  std::string midiPort;       // "" the first that looks like a key
  std::string serialDevice = "/dev/ttyUSB0";

  bool operator==(const KeySettings&) const = default;
};

// The settings as the program holds them, read at start-up.
extern KeySettings keySettings;

}  // namespace kl
