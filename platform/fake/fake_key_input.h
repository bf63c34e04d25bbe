// SPDX-License-Identifier: GPL-3.0-or-later
// The fake key inputs: a scripted MIDI port and a scripted serial port, for
// the tests of the KEY dialog and of sending.
//
// What a device does is scripted at virtual times: notes for the MIDI port,
// line movements for the serial port. While the input is open they go
// through the real inputs' rules (midi_key_events.h, serial_lines.h: the
// notes and lines the settings choose, a note-on of velocity 0 as an off, a
// bouncing line) and each edge is handed to platform::handKeyEdge, stamped
// with its scripted time; while it is closed nothing is handed. A vanish
// gives the real inputs' news, lets go of held contacts and closes the
// input. Every open and close is recorded.
//
//   given a MIDI port and a dit paddle pressed at 10 ms for 60 ms,
//   fake::setMidiPorts({"24:0 Vail Adapter MIDI 1"});
//   fake::midiNoteAt(10000, 61, 127); fake::midiNoteAt(70000, 61, 0);
//   ... the program opens the MIDI key and waits ...
//   we should see the receiver get {Dit, down, 10000} and {Dit, up, 70000}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seams/key_input.h"

namespace kl::fake {

// --- the MIDI port ---------------------------------------------------------------------
// What midiKeyPorts lists (CP932, "client:port name"); none by default. An
// open finds its port among them as the real input does.
void setMidiPorts(std::vector<std::string> ports);
// Every openMidiKey from now fails with `why` (CP932); "" opens again.
void failMidiOpens(std::string why);
// A note-on (velocity > 0) or a note-off (velocity 0) on `channel` at
// `atUs` [us, virtual], from the port the input has open.
void midiNoteAt(std::int64_t atUs, int note, int velocity, int channel = 0);
// The open port goes away at `atUs`: it leaves the list, and if open, the
// input gives its news and closes.
void midiVanishAt(std::int64_t atUs);

// --- the serial port -------------------------------------------------------------------
void setSerialPorts(std::vector<std::string> devices);
// Every openSerialKey from now fails with `why` (CP932); "" opens again.
void failSerialOpens(std::string why);
// A line goes active (a contact closes) or at rest at `atUs` [us, virtual].
void serialLineAt(std::int64_t atUs, platform::SerialLine line, bool active);
// The port goes away at `atUs` with `err` (EIO: unplugged).
void serialVanishAt(std::int64_t atUs, int err);

// --- delivery --------------------------------------------------------------------------
// Each edge reaches handKeyEdge this much after its stamp (a busy machine);
// the stamp stays the event's [us]. Default 0.
void setKeyEdgeLateUs(std::int64_t us);

// --- what was done ---------------------------------------------------------------------
// One line each, in order:
//   "open midi 24:0 Vail Adapter MIDI 1 dit=61 dah=62 straight=0 channel=-1 mode=0"
//   "open midi failed: <why>"   "close midi"
//   "open serial /dev/ttyUSB0 dit=CTS dah=DSR straight=0"
//   "open serial failed: <why>" "close serial"
// (texts as the program gave them, CP932).
const std::vector<std::string>& keyInputLog();
bool midiKeyOpen();
bool serialKeyOpen();
std::optional<platform::MidiKeyInput> openedMidiKey();     // as last opened
std::optional<platform::SerialKeyInput> openedSerialKey();

// Back to no ports, nothing open, nothing recorded (fake::reset calls it).
void resetKeyInputs();

}  // namespace kl::fake
