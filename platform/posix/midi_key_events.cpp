// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI key's own rules, over events already read from the sequencer.
#include "platform/posix/midi_key_events.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/text.h"

namespace kl::platform::posix {
namespace {

// Names that say a port is a key or a keyer's, looked for (case ignored) in
// the client's and the port's names when no port is named.
constexpr const char* kKeyNameHints[] = {"vail", "morse", "keyer", "paddle", "tinymidi"};
// The sequencer's own loop-back port: readable, but never a key.
constexpr const char* kMidiThroughName = "Midi Through";

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool holds(const std::string& name, const std::string& part) {
  return lower(name).find(lower(part)) != std::string::npos;
}

bool looksLikeKey(const MidiPortInfo& port) {
  for (const char* hint : kKeyNameHints)
    if (holds(port.clientName, hint) || holds(port.portName, hint)) return true;
  return false;
}

// "24:0" at the start of `text`, and what follows it after one blank.
struct Numbered {
  int client = -1, port = -1;
  std::string name;
};
std::optional<Numbered> numbered(const std::string& text) {
  Numbered n;
  int used = 0;
  if (std::sscanf(text.c_str(), "%d:%d%n", &n.client, &n.port, &used) != 2 || n.client < 0 || n.port < 0)
    return std::nullopt;
  if (used < static_cast<int>(text.size())) {
    if (text[static_cast<std::size_t>(used)] != ' ') return std::nullopt;
    n.name = text.substr(static_cast<std::size_t>(used) + 1);
  }
  return n;
}

KeyContact contactIndexed(int i) { return static_cast<KeyContact>(i); }

std::string shown(const MidiPortInfo& port) { return midiPortText(port); }

}  // namespace

std::optional<KeyContact> midiNoteContact(const MidiKeyInput& input, int note) {
  const KeyContact dit = input.straight ? KeyContact::Straight : KeyContact::Dit;
  if (note == input.ditNote) return dit;
  if (!input.straight && note == input.dahNote) return KeyContact::Dah;
  if (input.ditNote == kDefaultMidiDitNote && input.dahNote == kDefaultMidiDahNote) {
    if (note == kAdapterDitNote) return dit;
    if (!input.straight && note == kAdapterDahNote) return KeyContact::Dah;
    if (note == kAdapterStraightNote) return KeyContact::Straight;
  }
  return std::nullopt;
}

void startMidiKey(MidiKeyState& state, const MidiKeyInput& input, int sourceClient, int sourcePort, int ownClient,
                  int ownPort) {
  state = MidiKeyState{};
  state.input = input;
  state.sourceClient = sourceClient;
  state.sourcePort = sourcePort;
  state.ownClient = ownClient;
  state.ownPort = ownPort;
}

bool takeMidiEvent(MidiKeyState& state, const MidiEvent& event, std::int64_t atUs, std::vector<KeyEdge>& edges) {
  if (state.gone) return false;
  using Kind = MidiEvent::Kind;
  switch (event.kind) {
    case Kind::PortExit:
      state.gone = event.client == state.sourceClient && event.port == state.sourcePort;
      return state.gone;
    case Kind::ClientExit:
      state.gone = event.client == state.sourceClient;
      return state.gone;
    case Kind::Unsubscribed:
      state.gone = event.client == state.sourceClient && event.port == state.sourcePort &&
                   event.destClient == state.ownClient && event.destPort == state.ownPort;
      return state.gone;
    case Kind::Other:
      return false;
    case Kind::NoteOn:
    case Kind::NoteOff:
      break;
  }
  if (event.sourceClient != state.sourceClient || event.sourcePort != state.sourcePort) return false;
  if (state.input.channel >= 0 && event.channel != state.input.channel) return false;
  if (event.note < 0 || event.note > 127) return false;
  const bool on = event.kind == Kind::NoteOn && event.velocity > 0;
  if (on) state.lastNote = event.note;
  const std::optional<KeyContact> contact = midiNoteContact(state.input, event.note);
  if (!contact) return false;
  state.held[static_cast<std::size_t>(event.note)] = on;
  bool nowDown = false;
  for (int note = 0; note < 128 && !nowDown; ++note)
    nowDown = state.held[static_cast<std::size_t>(note)] && midiNoteContact(state.input, note) == contact;
  bool& was = state.down[static_cast<int>(*contact)];
  if (nowDown != was) {
    was = nowDown;
    edges.push_back(KeyEdge{*contact, nowDown, atUs, KeySource::Midi});
  }
  return false;
}

void releaseMidiKey(MidiKeyState& state, std::int64_t atUs, std::vector<KeyEdge>& edges) {
  for (int i = 0; i < 3; ++i) {
    if (!state.down[i]) continue;
    state.down[i] = false;
    edges.push_back(KeyEdge{contactIndexed(i), false, atUs, KeySource::Midi});
  }
  state.held.reset();
}

std::string midiPortText(const MidiPortInfo& port) {
  return std::to_string(port.client) + ":" + std::to_string(port.port) + " " + port.portName;
}

std::optional<MidiPortInfo> chooseMidiPort(const std::vector<MidiPortInfo>& ports, const std::string& wanted) {
  auto first = [&](auto&& test) -> std::optional<MidiPortInfo> {
    for (const MidiPortInfo& p : ports)
      if (test(p)) return p;
    return std::nullopt;
  };
  if (wanted.empty()) {
    if (auto p = first(looksLikeKey)) return p;
    return first([](const MidiPortInfo& p) { return p.hardware && !holds(p.clientName, kMidiThroughName); });
  }
  if (std::optional<Numbered> n = numbered(wanted)) {
    if (!n->name.empty()) {
      auto byName = [&](const MidiPortInfo& p) { return p.portName == n->name; };
      auto sameNumbers = [&](const MidiPortInfo& p) { return byName(p) && p.client == n->client; };
      if (auto p = first(sameNumbers)) return p;
      if (auto p = first(byName)) return p;
    }
    return first([&](const MidiPortInfo& p) { return p.client == n->client && p.port == n->port; });
  }
  if (auto p = first([&](const MidiPortInfo& p) { return p.portName == wanted; })) return p;
  if (auto p = first([&](const MidiPortInfo& p) { return p.clientName == wanted; })) return p;
  return first([&](const MidiPortInfo& p) { return holds(p.portName, wanted) || holds(p.clientName, wanted); });
}

std::string midiNoPortText(const std::string& wanted) {
  if (wanted.empty()) return cp932FromUtf8("No MIDI port that looks like a key: is the adapter plugged in?");
  return cp932FromUtf8("No MIDI port \"" + wanted + "\": is the adapter plugged in?");
}

std::string midiSequencerFailure(int err) {
  const int e = err < 0 ? -err : err;
  const std::string opening = std::string("The ALSA sequencer cannot be opened (") + std::strerror(e) + ")";
  if (e == ENOENT || e == ENODEV) return cp932FromUtf8(opening + ": MIDI keys need the kernel's snd-seq module");
  if (e == EACCES || e == EPERM)
    return cp932FromUtf8(opening + ": the sound devices are the desktop user's, or the group audio's");
  return cp932FromUtf8(opening);
}

std::string midiSubscribeFailure(const MidiPortInfo& port, int err) {
  return cp932FromUtf8("The MIDI port " + shown(port) + " cannot be read (" + std::strerror(err < 0 ? -err : err) +
                       ")");
}

std::string midiModeFailure(const MidiPortInfo& port, int err) {
  return cp932FromUtf8("The MIDI port " + shown(port) + " takes no message to switch it into MIDI mode (" +
                       std::strerror(err < 0 ? -err : err) + ")");
}

std::string midiPortGoneNews(const MidiPortInfo& port) {
  return cp932FromUtf8("The MIDI port " + shown(port) + " went away: the MIDI key is closed");
}

std::string midiReadFailureNews(const MidiPortInfo& port, int err) {
  return cp932FromUtf8("The MIDI port " + shown(port) + " cannot be read any more (" +
                       std::strerror(err < 0 ? -err : err) + "): the MIDI key is closed");
}

}  // namespace kl::platform::posix
