// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the MIDI key is written.
#include "seams/key_input.h"

namespace kl::platform {

std::vector<std::string> midiKeyPorts() { return {}; }
bool openMidiKey(const MidiKeyInput&, std::string& why) {
  why = "MIDI keys are not there yet";
  return false;
}
void closeMidiKey() {}
std::optional<int> lastMidiNote() { return std::nullopt; }

}  // namespace kl::platform
