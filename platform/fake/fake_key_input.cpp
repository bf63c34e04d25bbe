// SPDX-License-Identifier: GPL-3.0-or-later
// The fake key inputs: scripted ports, through the real inputs' rules.
#include "platform/fake/fake_key_input.h"

#include <cerrno>
#include <cstdio>

#include "platform/fake/fake_state.h"
#include "platform/posix/key_input_news.h"
#include "platform/posix/midi_key_events.h"
#include "platform/posix/serial_key_open.h"
#include "platform/posix/serial_lines.h"
#include "runtime/text.h"

namespace kl::fake {

namespace posix = platform::posix;
namespace {

using platform::KeyEdge;

// Plays scripted MIDI notes and serial line changes through the posix key rules and hands the
// resulting edges to platform::handKeyEdge. The test calls queue actions on the fake's shared
// script, the platform functions open and close the inputs, and both sides meet in the one
// KeyInputs record. Whether an input is open is looked up when an action runs, not when it is
// queued, so notes may be scripted before the program opens the port. Ports and refusals must be
// set before the open they are meant to affect.
struct KeyInputs {
  std::vector<std::string> midiPorts, serialPorts;  // CP932, native
  std::string midiRefusal, serialRefusal;
  std::int64_t lateUs = 0;
  std::vector<std::string> log;

  bool midiOpen = false;
  posix::MidiPortInfo midiPort;
  posix::MidiKeyState midi;
  std::optional<platform::MidiKeyInput> midiInput;
  std::optional<int> lastNote;

  bool serialOpen = false;
  posix::SerialLinesState serial;
  std::optional<platform::SerialKeyInput> serialInput;
  int serialWord = 0;  // the lines now, open or not
  long serialOpening = 0;  // counts opens, so a settle read owed to an earlier one is dropped
};

KeyInputs& inputs() {
  static KeyInputs k;
  return k;
}

// An action at `atUs` [us, virtual] on the fake's script.
void scriptAt(std::int64_t atUs, std::function<void()> action) {
  // The sequence number keeps actions of equal time in the order they were queued, and the key
  // unique, so none is lost from the map. Actions queued by at() share the same queue and counter.
  State& s = state();
  s.script.emplace(std::make_pair(atUs, s.scriptSequence++), std::move(action));
}

// Splits a listed port text into its address and name: "24:0 Vail Adapter MIDI 1" gives client 24,
// port 0 and, with used at 5, the name "Vail Adapter MIDI 1". %n adds nothing to sscanf's count,
// so 2 means both numbers were read; a text without them gives nullopt.
std::optional<posix::MidiPortInfo> portOfText(const std::string& cp932) {
  const std::string text = utf8FromCp932(cp932);
  posix::MidiPortInfo port;
  int used = 0;
  if (std::sscanf(text.c_str(), "%d:%d %n", &port.client, &port.port, &used) != 2) return std::nullopt;
  port.portName = port.clientName = text.substr(static_cast<std::size_t>(used));
  port.hardware = true;
  return port;
}

// A text that does not parse is skipped here though midiKeyPorts still lists it, so an open cannot
// find it.
std::vector<posix::MidiPortInfo> midiPortInfos() {
  std::vector<posix::MidiPortInfo> infos;
  for (const std::string& text : inputs().midiPorts)
    if (auto port = portOfText(text)) infos.push_back(*port);
  return infos;
}

constexpr int kOwnClient = 128, kOwnPort = 0;

const char* lineName(platform::SerialLine line) {
  switch (line) {
    case platform::SerialLine::Cts: return "CTS";
    case platform::SerialLine::Dsr: return "DSR";
    case platform::SerialLine::Dcd: return "DCD";
  }
  return "?";
}

// Declared ahead because a read schedules a settle and the settle reads again.
void readSerialLines(std::int64_t atUs);

// A settle read owed by the lines' rules, for this opening only.
void scheduleSettle() {
  KeyInputs& k = inputs();
  if (std::optional<std::int64_t> at = posix::serialSettleAtUs(k.serial)) {
    const long opening = k.serialOpening;
    const std::int64_t settleUs = *at;
    // Runs late by the set delay but reads with the settle time itself, so the edge's stamp does
    // not move.
    scriptAt(settleUs + k.lateUs, [opening, settleUs] {
      // Closing does not remove the queued action. If opening 1 owes a read and the port is closed
      // and reopened, the counter is 2 and the old read does nothing.
      if (inputs().serialOpen && inputs().serialOpening == opening) readSerialLines(settleUs);
    });
  }
}

void readSerialLines(std::int64_t atUs) {
  KeyInputs& k = inputs();
  std::vector<KeyEdge> edges;
  posix::takeSerialLines(k.serial, k.serialWord, atUs, edges);
  for (const KeyEdge& edge : edges) platform::handKeyEdge(edge);
  // Asked again after each read, since taking the lines may leave a new settle time owed.
  scheduleSettle();
}

}  // namespace

void setMidiPorts(std::vector<std::string> ports) { inputs().midiPorts = std::move(ports); }
void failMidiOpens(std::string why) { inputs().midiRefusal = std::move(why); }

void midiNoteAt(std::int64_t atUs, int note, int velocity, int channel) {
  // The delay is added when the note is queued, so setKeyEdgeLateUs affects only what is scripted
  // after it. With a delay of 5000, a note at 10000 runs at 15000 and is still stamped 10000.
  scriptAt(atUs + inputs().lateUs, [atUs, note, velocity, channel] {
    KeyInputs& k = inputs();
    if (!k.midiOpen) return;
    posix::MidiEvent event;
    event.kind = velocity > 0 ? posix::MidiEvent::Kind::NoteOn : posix::MidiEvent::Kind::NoteOff;
    event.sourceClient = k.midiPort.client;
    event.sourcePort = k.midiPort.port;
    event.channel = channel;
    event.note = note;
    event.velocity = velocity;
    std::vector<KeyEdge> edges;
    posix::takeMidiEvent(k.midi, event, atUs, edges);
    // Copied only when there is a note, so lastMidiNote still answers after a close; the next
    // successful open clears it.
    if (k.midi.lastNote) k.lastNote = k.midi.lastNote;
    for (const KeyEdge& edge : edges) platform::handKeyEdge(edge);
  });
}

void midiVanishAt(std::int64_t atUs) {
  scriptAt(atUs + inputs().lateUs, [atUs] {
    KeyInputs& k = inputs();
    if (!k.midiOpen) return;
    const std::string shown = cp932FromUtf8(posix::midiPortText(k.midiPort));
    std::erase(k.midiPorts, shown);
    posix::MidiEvent gone;
    gone.kind = posix::MidiEvent::Kind::PortExit;
    gone.client = k.midiPort.client;
    gone.port = k.midiPort.port;
    std::vector<KeyEdge> edges;
    // Held contacts are let go, and their edges handed on, before the input is marked closed and
    // the news posted.
    if (posix::takeMidiEvent(k.midi, gone, atUs, edges)) posix::releaseMidiKey(k.midi, atUs, edges);
    for (const KeyEdge& edge : edges) platform::handKeyEdge(edge);
    // Cleared directly rather than through closeMidiKey, so a vanish leaves no "close midi" line
    // in the log.
    k.midiOpen = false;
    posix::postKeyInputNews(posix::midiPortGoneNews(k.midiPort));
  });
}

void setSerialPorts(std::vector<std::string> devices) { inputs().serialPorts = std::move(devices); }
void failSerialOpens(std::string why) { inputs().serialRefusal = std::move(why); }

void serialLineAt(std::int64_t atUs, platform::SerialLine line, bool active) {
  scriptAt(atUs + inputs().lateUs, [atUs, line, active] {
    KeyInputs& k = inputs();
    const int bit = posix::serialLineBit(line);
    // The word follows the lines even while the port is closed, so a contact already held is known
    // to the next open.
    k.serialWord = active ? (k.serialWord | bit) : (k.serialWord & ~bit);
    if (k.serialOpen) readSerialLines(atUs);
  });
}

void serialVanishAt(std::int64_t atUs, int err) {
  scriptAt(atUs + inputs().lateUs, [atUs, err] {
    KeyInputs& k = inputs();
    if (!k.serialOpen) return;
    std::erase(k.serialPorts, k.serialInput->device);
    std::vector<KeyEdge> edges;
    posix::releaseSerialLines(k.serial, atUs, edges);
    for (const KeyEdge& edge : edges) platform::handKeyEdge(edge);
    k.serialOpen = false;
    posix::postKeyInputNews(posix::serialGoneNews(k.serialInput->device, err));
  });
}

void setKeyEdgeLateUs(std::int64_t us) { inputs().lateUs = us; }

const std::vector<std::string>& keyInputLog() { return inputs().log; }
bool midiKeyOpen() { return inputs().midiOpen; }
bool serialKeyOpen() { return inputs().serialOpen; }
std::optional<platform::MidiKeyInput> openedMidiKey() { return inputs().midiInput; }
std::optional<platform::SerialKeyInput> openedSerialKey() { return inputs().serialInput; }

void resetKeyInputs() {
  // Queued actions live in state() and are not dropped here; fake::reset replaces that first.
  inputs() = KeyInputs{};
  posix::clearKeyInputNews();
}

}  // namespace kl::fake

namespace kl::platform {

using fake::inputs;

std::vector<std::string> midiKeyPorts() { return inputs().midiPorts; }

bool openMidiKey(const MidiKeyInput& input, std::string& why) {
  // An open input is closed before anything can fail, so a failed open leaves none open and may
  // log "close midi" ahead of its failure.
  closeMidiKey();
  fake::KeyInputs& k = inputs();
  if (!k.midiRefusal.empty()) {
    why = k.midiRefusal;
    k.log.push_back("open midi failed: " + why);
    return false;
  }
  // Port texts are kept in CP932, while the choosing and its failure text work on UTF-8.
  const std::string wanted = utf8FromCp932(input.port);
  const std::optional<posix::MidiPortInfo> port = posix::chooseMidiPort(fake::midiPortInfos(), wanted);
  if (!port) {
    why = posix::midiNoPortText(wanted);
    k.log.push_back("open midi failed: " + why);
    return false;
  }
  k.midiOpen = true;
  k.midiPort = *port;
  k.midiInput = input;
  k.lastNote.reset();
  posix::startMidiKey(k.midi, input, port->client, port->port, fake::kOwnClient, fake::kOwnPort);
  k.log.push_back("open midi " + cp932FromUtf8(posix::midiPortText(*port)) + " dit=" + std::to_string(input.ditNote) +
                  " dah=" + std::to_string(input.dahNote) + " straight=" + std::to_string(input.straight) +
                  " channel=" + std::to_string(input.channel) + " mode=" + std::to_string(input.sendMidiMode));
  why.clear();
  return true;
}

void closeMidiKey() {
  fake::KeyInputs& k = inputs();
  // Closing twice, or after a vanish, logs nothing; no edges are handed here.
  if (!k.midiOpen) return;
  k.midiOpen = false;
  k.log.push_back("close midi");
}

std::optional<int> lastMidiNote() { return inputs().lastNote; }

std::vector<std::string> serialKeyPorts() { return inputs().serialPorts; }

bool openSerialKey(const SerialKeyInput& input, std::string& why) {
  closeSerialKey();
  fake::KeyInputs& k = inputs();
  if (!k.serialRefusal.empty()) {
    why = k.serialRefusal;
    k.log.push_back("open serial failed: " + why);
    return false;
  }
  bool there = false;
  // The device name must match a listed one exactly; otherwise the open fails as ENOENT.
  for (const std::string& device : k.serialPorts) there = there || device == input.device;
  if (!there) {
    why = posix::serialOpenFailure(input.device, ENOENT);
    k.log.push_back("open serial failed: " + why);
    return false;
  }
  k.serialOpen = true;
  ++k.serialOpening;
  k.serialInput = input;
  // Starts from the lines as they stand now, not from all at rest.
  posix::startSerialLines(k.serial, input, k.serialWord);
  k.log.push_back("open serial " + input.device + " dit=" + fake::lineName(input.dit) + " dah=" +
                  fake::lineName(input.dah) + " straight=" + std::to_string(input.straight));
  why.clear();
  return true;
}

void closeSerialKey() {
  fake::KeyInputs& k = inputs();
  if (!k.serialOpen) return;
  k.serialOpen = false;
  k.log.push_back("close serial");
}

}  // namespace kl::platform
