// SPDX-License-Identifier: GPL-3.0-or-later
// What the MIDI key makes of the sequencer's events, apart from the
// sequencer itself: which note is which contact, the edges a run of note-on
// and note-off events gives, the port going away, which port to listen to,
// and the texts said about it. The ALSA side (midi_key.cpp) only turns its
// events into MidiEvent and hands the edges on; the tests and the fake
// inputs drive this with the sequences a real adapter gives.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seams/key_input.h"

namespace kl::platform::posix {

// One sequencer event as the key reads it. The sequencer has already
// decoded the device's bytes (running status, a note-on of velocity 0), so
// a note's events come one by one, each whole.
struct MidiEvent {
  enum class Kind : std::uint8_t { NoteOn, NoteOff, PortExit, ClientExit, Unsubscribed, Other };
  Kind kind = Kind::Other;
  int sourceClient = 0, sourcePort = 0;  // who sent it (a note: the port listened to)
  int channel = 0;                       // a note's, 0..15
  int note = 0;                          // 0..127
  int velocity = 0;
  // PortExit: the port that went; ClientExit: the client (port unused);
  // Unsubscribed: the sender of the subscription that ended, and its receiver.
  int client = 0, port = 0;
  int destClient = 0, destPort = 0;
};

// The Vail adapter's own note numbers (passthrough), taken while the
// settings keep the default notes C# and D.
constexpr int kDefaultMidiDitNote = 61;
constexpr int kDefaultMidiDahNote = 62;
constexpr int kAdapterStraightNote = 0;  // C: a straight key, or an element of the adapter's keyer
constexpr int kAdapterDitNote = 1;       // C#
constexpr int kAdapterDahNote = 2;       // D

// The contact a note is, or none.
std::optional<KeyContact> midiNoteContact(const MidiKeyInput& input, int note);

struct MidiKeyState {
  MidiKeyInput input;
  int sourceClient = 0, sourcePort = 0;  // the port listened to
  int ownClient = 0, ownPort = 0;        // the port it sends to (ours)
  std::bitset<128> held;                 // notes down now
  bool down[3] = {};                     // each KeyContact as last handed on
  std::optional<int> lastNote;           // of the last note-on
  bool gone = false;
};

void startMidiKey(MidiKeyState& state, const MidiKeyInput& input, int sourceClient, int sourcePort, int ownClient,
                  int ownPort);
// Takes one event that came at `atUs` [us]: the edges it gives are appended
// to `edges` (a contact moves only when its first note goes down or its last
// comes up). True when the port listened to went away with it: the input
// must close (and let go of what is held: releaseMidiKey). After that,
// every event is ignored.
bool takeMidiEvent(MidiKeyState& state, const MidiEvent& event, std::int64_t atUs, std::vector<KeyEdge>& edges);
// Up edges at `atUs` for every contact still down.
void releaseMidiKey(MidiKeyState& state, std::int64_t atUs, std::vector<KeyEdge>& edges);

// --- which port -------------------------------------------------------------------------
struct MidiPortInfo {
  int client = 0, port = 0;
  std::string clientName, portName;  // UTF-8, as the sequencer names them
  bool hardware = false;             // a device's port (not a program's)
};
// "24:0 Vail Adapter MIDI 1" (UTF-8).
std::string midiPortText(const MidiPortInfo& port);
// The port `wanted` (UTF-8) names among `ports`: "" the first that looks
// like a key (a name of the table in the .cpp, else the first device's port
// other than the sequencer's own Midi Through); "24:0 name" the port of
// that name wherever it is numbered now (a replugged adapter gets a new
// client number), else 24:0; "24:0" that one; a name the port or client of
// that name, else the first whose name holds it (case ignored).
std::optional<MidiPortInfo> chooseMidiPort(const std::vector<MidiPortInfo>& ports, const std::string& wanted);

// --- what is said (CP932) -----------------------------------------------------------------
std::string midiNoPortText(const std::string& wanted);
std::string midiSequencerFailure(int err);                       // snd_seq_open's negative errno
std::string midiSubscribeFailure(const MidiPortInfo& port, int err);
std::string midiModeFailure(const MidiPortInfo& port, int err);
std::string midiPortGoneNews(const MidiPortInfo& port);
std::string midiReadFailureNews(const MidiPortInfo& port, int err);

// --- the adapter's MIDI mode --------------------------------------------------------------
// The messages that switch a Vail adapter from typing Ctrl keys to sending
// notes, and its keyer to passthrough so that each paddle is its own note
// and this program times the elements: controller 0 set below 64 (64 and
// up is keyboard mode), then program 0. Both on channel 1.
struct MidiControlMessage {
  enum class Kind : std::uint8_t { Controller, Program };
  Kind kind;
  int channel;  // 0..15
  int param;    // the controller's number (Controller)
  int value;
};
inline constexpr MidiControlMessage kMidiModeMessages[] = {
    {MidiControlMessage::Kind::Controller, 0, 0, 0},  // B0 00 00: notes, not keys
    {MidiControlMessage::Kind::Program, 0, 0, 0},     // C0 00: passthrough
};

}  // namespace kl::platform::posix
