// SPDX-License-Identifier: GPL-3.0-or-later
// The key's settings, one row each.
#include "morse/key_fields.h"

#include "seams/key_input.h"

namespace kl {
namespace {

using Off = SettingOff;

// Word lists in the order of their enums (KeyInputKind, KeyerKind, SerialLine).
constexpr const char* kInputWords[] = {"keyboard", "mouse", "MIDI", "serial"};
constexpr const char* kKeyerWords[] = {"straight", "bug", "iambic A", "iambic B", "ultimatic"};
constexpr const char* kKeyboardPaddleWords[] = {"Left and Right Ctrl", "[ and ]"};
constexpr const char* kNoYesWords[] = {"no", "yes"};
constexpr const char* kSerialLineWords[] = {"CTS", "DSR", "DCD"};

// Dah : dit from 2.5 to 4.5, a choice of tenths.
constexpr int kWeightsTenths[] = {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                                  36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
static_assert(kWeightsTenths[0] == kLowestWeightTenths && kWeightsTenths[20] == kHighestWeightTenths);

// The rows in their Tab order: what every input uses, then each input's
// own. The mnemonics leave O and C to OK and Cancel.
constexpr KeyField kFields[] = {
    {.key = "input",
     .number = &KeySettings::input,
     .words = kInputWords,
     .caption = "&Input",
     .description = "what the key is worked through: the keyboard, the mouse over the try area, "
                    "a MIDI key adapter, or a key wired to a serial port"},
    {.key = "keyer",
     .number = &KeySettings::keyer,
     .words = kKeyerWords,
     .caption = "&Keyer",
     .description = "straight key; bug: dits made by the dit paddle, the dah side a straight key; "
                    "iambic A and B: a squeeze alternates dits and dahs, B adds one more element when both "
                    "are let go; ultimatic: the paddle pressed last wins"},
    {.key = "lpm",
     .number = &KeySettings::lettersPerMinute,
     .lowest = kLowestKeyLpm,
     .highest = kHighestKeyLpm,
     .unit = " letters/min",
     .caption = "&Speed",
     .description = "the keyer's speed in letters per minute; words per minute are a fifth of it"},
    {.key = "weight",
     .number = &KeySettings::weightTenths,
     .values = kWeightsTenths,
     .caption = "&Weight (dah:dit)",
     .description = "how many dits long a dah is; 3.0 is the standard",
     .tenths = true},
    {.key = "keyboard_paddles",
     .number = &KeySettings::keyboardPaddles,
     .words = kKeyboardPaddleWords,
     .caption = "Keyboard &paddles",
     .description = "the keys that are the paddles, the dit key first; a straight key is the space bar"},
    {.key = "swap_paddles",
     .on = &KeySettings::swapPaddles,
     .words = kNoYesWords,
     .caption = "Swap paddl&es",
     .description = "dit and dah exchanged, for a left-handed sender"},
    {.key = "midi_port",
     .offText = "the first that looks like a key",
     .caption = "MIDI po&rt",
     .description = "the MIDI port the key adapter is on",
     .text = &KeySettings::midiPort,
     .present = &platform::midiKeyPorts},
    {.key = "midi_dit_note",
     .number = &KeySettings::midiDitNote,
     .lowest = 0,
     .highest = kHighestMidiNote,
     .caption = "MIDI &dit note",
     .description = "the note number the adapter sends for the dit paddle or a straight key; 61 is C sharp"},
    {.key = "midi_dah_note",
     .number = &KeySettings::midiDahNote,
     .lowest = 0,
     .highest = kHighestMidiNote,
     .caption = "MIDI d&ah note",
     .description = "the note number the adapter sends for the dah paddle; 62 is D"},
    {.key = "midi_mode_message",
     .on = &KeySettings::midiModeMessage,
     .words = kNoYesWords,
     .caption = "Send the MIDI &mode message",
     .description = "switch the adapter into MIDI mode with its control message when the port is opened"},
    {.key = "serial_device",
     .caption = "Serial de&vice",
     .description = "the serial port the key is wired to",
     .text = &KeySettings::serialDevice,
     .present = &platform::serialKeyPorts},
    {.key = "serial_dit_line",
     .number = &KeySettings::serialDitLine,
     .words = kSerialLineWords,
     .caption = "Serial dit li&ne",
     .description = "the modem line the dit paddle or a straight key closes"},
    {.key = "serial_dah_line",
     .number = &KeySettings::serialDahLine,
     .words = kSerialLineWords,
     .caption = "Serial da&h line",
     .description = "the modem line the dah paddle closes"},
};

}  // namespace

std::span<const KeyField> keyFields() { return kFields; }

KeySettingsRead parseKeySettings(const std::string& bytes) { return parseSettings(keyFields(), bytes); }

std::string keySettingsText(const KeySettings& settings) { return settingsText(keyFields(), settings); }

std::string keySpeedText(int lettersPerMinute) {
  const int tenthsWpm = lettersPerMinute * 2;  // letters/min / 5, in tenths
  std::string wpm = std::to_string(tenthsWpm / 10);
  if (tenthsWpm % 10 != 0) wpm += "." + std::to_string(tenthsWpm % 10);
  return std::to_string(lettersPerMinute) + " letters/min (" + wpm + " WPM)";
}

}  // namespace kl
