// SPDX-License-Identifier: GPL-3.0-or-later
// Listening to the key: the input the settings name, the sidetone with their
// keyer, and the decoder fed with what the sidetone keyed.
#include "morse/key_session.h"

#include "morse/sidetone.h"
#include "seams/key_input.h"

namespace kl {
namespace {

using platform::KeyContact;
using platform::SendingKey;

struct Session {
  bool running = false;
  KeySettings settings{};
  int language = 1;
  KeyDecoder decoder{};
  std::string status;
  std::int64_t lastUpUs = -1;  // the end of the last mark fed to the decoder [us]
};
// Built on first use rather than at start-up, like every core state that
// holds a decoder.
Session& state() {
  static Session s;
  return s;
}

bool paddleKeyer(const KeySettings& s) { return static_cast<KeyerKind>(s.keyer) != KeyerKind::Straight; }

// What opens the device: a change of anything else (the keyer's speed, say)
// keeps the device open.
bool sameInput(const KeySettings& a, const KeySettings& b) {
  if (a.input != b.input) return false;
  switch (static_cast<KeyInputKind>(a.input)) {
    case KeyInputKind::Midi:
      return a.midiPort == b.midiPort && a.midiDitNote == b.midiDitNote && a.midiDahNote == b.midiDahNote &&
             a.midiModeMessage == b.midiModeMessage && paddleKeyer(a) == paddleKeyer(b);
    case KeyInputKind::Serial:
      return a.serialDevice == b.serialDevice && a.serialDitLine == b.serialDitLine &&
             a.serialDahLine == b.serialDahLine && paddleKeyer(a) == paddleKeyer(b);
    default:
      return true;
  }
}

void closeInput(const KeySettings& s) {
  if (static_cast<KeyInputKind>(s.input) == KeyInputKind::Midi) platform::closeMidiKey();
  if (static_cast<KeyInputKind>(s.input) == KeyInputKind::Serial) platform::closeSerialKey();
}

// Opens the device the settings name; its reason when it cannot is the status.
void openInput(const KeySettings& s) {
  std::string why;
  bool opened = true;
  if (static_cast<KeyInputKind>(s.input) == KeyInputKind::Midi) {
    platform::MidiKeyInput midi;
    midi.port = s.midiPort;
    midi.ditNote = s.midiDitNote;
    midi.dahNote = s.midiDahNote;
    midi.straight = !paddleKeyer(s);
    midi.sendMidiMode = s.midiModeMessage;
    opened = platform::openMidiKey(midi, why);
  } else if (static_cast<KeyInputKind>(s.input) == KeyInputKind::Serial) {
    platform::SerialKeyInput serial;
    serial.device = s.serialDevice;
    serial.dit = static_cast<platform::SerialLine>(s.serialDitLine);
    serial.dah = static_cast<platform::SerialLine>(s.serialDahLine);
    serial.straight = !paddleKeyer(s);
    opened = platform::openSerialKey(serial, why);
  }
  state().status = opened ? std::string() : why;
}

SidetoneSetup sidetoneSetupOf(const KeySettings& s, int toneNote) {
  SidetoneSetup setup;
  setup.keyer = static_cast<KeyerKind>(s.keyer);
  setup.lettersPerMinute = s.lettersPerMinute;
  setup.weight = s.weightTenths / 10.0;
  setup.toneNote = toneNote;
  return setup;
}

KeyContact swapped(KeyContact c, bool swap) {
  if (!swap || c == KeyContact::Straight) return c;
  return c == KeyContact::Dit ? KeyContact::Dah : KeyContact::Dit;
}

// The contact a key of the window is under the settings, or nothing. The
// keyboard's keys key under every input but the mouse (a MIDI or serial key
// that cannot be opened leaves the window's keys to try with); the mouse's
// buttons only under the mouse.
std::optional<KeyContact> contactOf(SendingKey key, const KeySettings& s) {
  const bool mouse = static_cast<KeyInputKind>(s.input) == KeyInputKind::Mouse;
  const bool brackets = s.keyboardPaddles == 1;
  switch (key) {
    case SendingKey::Space:
      if (mouse) return std::nullopt;
      return KeyContact::Straight;
    case SendingKey::LeftControl:
    case SendingKey::RightControl:
      if (mouse || brackets) return std::nullopt;
      return swapped(key == SendingKey::LeftControl ? KeyContact::Dit : KeyContact::Dah, s.swapPaddles);
    case SendingKey::LeftBracket:
    case SendingKey::RightBracket:
      if (mouse || !brackets) return std::nullopt;
      return swapped(key == SendingKey::LeftBracket ? KeyContact::Dit : KeyContact::Dah, s.swapPaddles);
    case SendingKey::MouseLeft:
      if (!mouse) return std::nullopt;
      return paddleKeyer(s) ? swapped(KeyContact::Dit, s.swapPaddles) : KeyContact::Straight;
    case SendingKey::MouseRight:
      if (!mouse) return std::nullopt;
      return swapped(KeyContact::Dah, paddleKeyer(s) && s.swapPaddles);
  }
  return std::nullopt;
}

}  // namespace

void startKeySession(const KeySettings& settings, int language, int toneNote) {
  const bool again = state().running;
  if (!again || !sameInput(state().settings, settings)) {
    if (again) closeInput(state().settings);
    openInput(settings);
  }
  state().settings = settings;
  startSidetone(sidetoneSetupOf(settings, toneNote));
  if (!again || language != state().language) {
    state().decoder.reset(language);
    state().lastUpUs = -1;
  }
  state().language = language;
  state().running = true;
}

void stopKeySession() {
  if (!state().running) return;
  closeInput(state().settings);
  stopSidetone();
  state().running = false;
}

bool keySessionRunning() { return state().running; }

void keySessionSendingKey(SendingKey key, bool down, std::int64_t atUs) {
  if (!state().running) return;
  const std::optional<KeyContact> contact = contactOf(key, state().settings);
  if (!contact) return;
  const bool mouse = key == SendingKey::MouseLeft || key == SendingKey::MouseRight;
  platform::handKeyEdge({*contact, down, atUs, mouse ? platform::KeySource::Mouse : platform::KeySource::Keyboard});
}

void updateKeySession(std::int64_t nowUs) {
  for (const KeyedMark& m : takeKeyedMarks()) {
    state().decoder.mark(m.downUs, m.upUs);
    state().lastUpUs = m.upUs;
  }
  // The key has been up since the last mark ended, until now or until the
  // mark that sounds now began.
  const std::int64_t upUntilUs = sidetoneKeyDown() ? sidetoneDownSinceUs() : nowUs;
  if (state().lastUpUs >= 0 && upUntilUs > state().lastUpUs) state().decoder.silence(upUntilUs);
  if (std::optional<std::string> news = platform::takeKeyInputNews()) state().status = *news;
}

const KeyDecoder& keySessionDecoder() { return state().decoder; }

std::optional<std::int64_t> keySessionRefreshAtUs() {
  // While the key is down the mark's end wakes the program thread.
  if (sidetoneKeyDown()) return std::nullopt;
  return state().decoder.nextDecisionUs();
}

const std::string& keySessionStatus() { return state().status; }

void clearKeySession() { state().decoder.reset(state().language); }

void resetKeySession() {
  if (state().running) {
    closeInput(state().settings);
    stopSidetone();
  }
  state() = Session{};
}

}  // namespace kl
