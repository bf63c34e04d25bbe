// SPDX-License-Identifier: GPL-3.0-or-later
// The key: the edges of its contacts, whichever input gives them.
//
// The window gives the keyboard's and the mouse's edges (the sending area of
// the KEY dialog's try area and of a sending lesson); the inputs below give
// those of a MIDI key adapter and of a key wired to a serial port, each from
// a thread of its own. Every edge carries the time it happened, taken from
// the event itself (the X server's stamp of a key, the moment a serial line
// moved as seen by the thread that waited for it), never the time the
// program thread got to it: the decoder reads the sender's own timing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kl::platform {

// What a contact is wired as: the one contact of a straight key (or a bug's
// dah side), or one paddle.
enum class KeyContact : std::uint8_t { Straight, Dit, Dah };

enum class KeySource : std::uint8_t { Keyboard, Mouse, Midi, Serial };

struct KeyEdge {
  KeyContact contact = KeyContact::Straight;
  bool down = false;
  std::int64_t atUs = 0;  // when the contact moved [us, monotonicUs's clock]
  KeySource source = KeySource::Keyboard;
};

// Called for every edge, on whichever thread saw it (the program thread for
// the window's, an input's own thread otherwise); it must only hand the edge
// on (the sidetone takes it in its next fill). One receiver at a time;
// nullptr stops the handing on.
using KeyEdgeReceiver = void (*)(const KeyEdge& edge, void* user);
void setKeyEdgeReceiver(KeyEdgeReceiver receiver, void* user);
// What the window calls with its own edges, and the inputs with theirs.
void handKeyEdge(const KeyEdge& edge);

// The keys and buttons of the window that can be a key's contacts: which of
// them is which contact is the core's to say (the settings).
enum class SendingKey : std::uint8_t { Space, LeftControl, RightControl, LeftBracket, RightBracket, MouseLeft, MouseRight };

// --- a MIDI key adapter (the ALSA sequencer) ----------------------------------------
struct MidiKeyInput {
  std::string port;        // "client:port" or a port's name; "" the first port that looks like a key
  int ditNote = 61;        // note number of the dit paddle (C#) 
  int dahNote = 62;        // of the dah paddle (D); a straight key's contact is the dit note
  bool straight = false;   // the dit note is a straight key's contact
  bool sendMidiMode = false;  // switch the adapter into MIDI mode with its control message first
  int channel = -1;        // the channel the notes come on, 0..15 (shown 1..16); -1 any
};
// While the notes are C# and D as above (the defaults), the Vail adapter's
// own note numbers are taken too: it sends C# and D of the lowest octave
// (1 = dit, 2 = dah) in passthrough, and C (0) for a straight key and for
// the elements its own keyer times, which key as a straight key's contact.

// The sequencer's readable ports, as "client:port name" texts (CP932).
std::vector<std::string> midiKeyPorts();
// Subscribes to the port; false with the reason in `why` (CP932) when it
// cannot be opened. Its edges go to the receiver above.
bool openMidiKey(const MidiKeyInput& input, std::string& why);
void closeMidiKey();
// The note of the last note-on seen since the input was opened (learning a
// paddle's note in the dialog), on the channel listened to; empty when none.
std::optional<int> lastMidiNote();

// --- a key on a serial port's modem lines ----------------------------------------------
enum class SerialLine : std::uint8_t { Cts, Dsr, Dcd };
struct SerialKeyInput {
  std::string device = "/dev/ttyUSB0";  // native bytes
  SerialLine dit = SerialLine::Cts;     // a straight key's contact is the dit line
  SerialLine dah = SerialLine::Dsr;
  bool straight = false;
};
// Serial devices that are there now ("/dev/ttyUSB0", "/dev/ttyACM0", ...).
std::vector<std::string> serialKeyPorts();
// Opens the device, raises DTR and RTS to feed the contacts and waits for
// the lines' edges on a thread of its own; false with the reason in `why`
// (CP932; no permission names the dialout group) when it cannot.
bool openSerialKey(const SerialKeyInput& input, std::string& why);
void closeSerialKey();

// --- news of the inputs ----------------------------------------------------------------
// An input that went away while open (the adapter unplugged) says so once,
// with its reason (CP932), for the status line; the input is then closed.
// The program thread takes the news when woken (the input posts a wake).
std::optional<std::string> takeKeyInputNews();

}  // namespace kl::platform
