// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the fake inputs are written.
#include "seams/key_input.h"

namespace kl::platform {

std::vector<std::string> midiKeyPorts() { return {}; }
bool openMidiKey(const MidiKeyInput&, std::string& why) {
  why = "no MIDI port";
  return false;
}
void closeMidiKey() {}
std::optional<int> lastMidiNote() { return std::nullopt; }
std::vector<std::string> serialKeyPorts() { return {}; }
bool openSerialKey(const SerialKeyInput&, std::string& why) {
  why = "no serial port";
  return false;
}
void closeSerialKey() {}
std::optional<std::string> takeKeyInputNews() { return std::nullopt; }

}  // namespace kl::platform
