// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI key's rules over the event sequences an adapter gives through the
// sequencer: which notes key which contact, the port going away, which port
// is listened to and what is said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/midi_key_events.h"
#include "tests/platform/key_edge_text.h"

namespace kl::platform::posix {
namespace {

// The port listened to is 24:0 and the key's own end is 128:0. Every state in these tests starts
// from these four numbers, so an event with any one of them changed stands for somebody else's
// port or subscription.
constexpr int kSourceClient = 24, kSourcePort = 0, kOwnClient = 128, kOwnPort = 0;

// The event already carries the subscribed port as its sender; a test of another sender overwrites
// sourceClient afterwards.
MidiEvent note(bool on, int number, int velocity, int channel = 0) {
  MidiEvent e;
  e.kind = on ? MidiEvent::Kind::NoteOn : MidiEvent::Kind::NoteOff;
  e.sourceClient = kSourceClient;
  e.sourcePort = kSourcePort;
  e.channel = channel;
  e.note = number;
  e.velocity = velocity;
  return e;
}
MidiEvent on(int number, int channel = 0) { return note(true, number, 127, channel); }
// The kind stays NoteOn, so takeMidiEvent has to look at the velocity to see a release.
MidiEvent offByVelocity(int number) { return note(true, number, 0); }
// A release velocity of 64 shows that a NoteOff lets go whatever its velocity; the channel cases
// below send theirs with 0.
MidiEvent off(int number) { return note(false, number, 64); }

// The time goes to takeMidiEvent beside the event and comes back as the number at the end of the
// edge's text.
struct Timed {
  std::int64_t atUs;
  MidiEvent event;
};

// Each call starts a fresh state, so a note left held in one case cannot reach the next. The
// source is checked here because edgeTexts leaves it out of the strings compared.
std::vector<std::string> edgesOf(const MidiKeyInput& input, const std::vector<Timed>& events) {
  MidiKeyState state;
  startMidiKey(state, input, kSourceClient, kSourcePort, kOwnClient, kOwnPort);
  std::vector<KeyEdge> edges;
  for (const Timed& t : events) takeMidiEvent(state, t.event, t.atUs, edges);
  for (const KeyEdge& e : edges) EXPECT_EQ(e.source, KeySource::Midi);
  return edgeTexts(edges);
}

// A channel of -1 sets no limit, while 0 is a real channel and shuts out the others: with 0, a
// note on channel 3 gives no edge.
MidiKeyInput withNotes(int dit, int dah, bool straight = false, int channel = -1) {
  MidiKeyInput input;
  input.ditNote = dit;
  input.dahNote = dah;
  input.straight = straight;
  input.channel = channel;
  return input;
}

struct NotesCase {
  const char* given;
  MidiKeyInput input;
  std::vector<Timed> events;
  // An empty list means that the events must give no edge at all.
  std::vector<std::string> edges;
};

TEST(MidiKeyEvents, givenNoteSequencesWeShouldHandOnTheEdgesTheSettingsMake) {
  const MidiKeyInput defaults;
  // Held notes are tracked by number, not counted. In the two-octave case 61 and 1 both hold dit:
  // the second on at 20 adds no edge, the off of 61 at 30 leaves 1 still holding, and only the off
  // at 40 gives the up. In the repeated case the second on of 61 at 30 changes nothing, so the
  // single off at 40 lets go and the one at 50 finds nothing held.
  const std::vector<NotesCase> cases = {
      {"the default C# and D", defaults,
       {{1000, on(61)}, {61000, off(61)}, {70000, on(62)}, {250000, off(62)}},
       {"dit down 1000", "dit up 61000", "dah down 70000", "dah up 250000"}},
      {"a note-on of velocity 0 as the off", defaults,
       {{1000, on(62)}, {2000, offByVelocity(62)}},
       {"dah down 1000", "dah up 2000"}},
      {"the adapter's own numbers in passthrough, and C as a straight key", defaults,
       {{10, on(1)}, {20, off(1)}, {30, on(2)}, {40, off(2)}, {50, on(0)}, {60, off(0)}},
       {"dit down 10", "dit up 20", "dah down 30", "dah up 40", "straight down 50", "straight up 60"}},
      {"other notes", defaults, {{10, on(60)}, {20, off(60)}, {30, on(63)}}, {}},
      {"learned notes: the adapter's numbers no more", withNotes(40, 41),
       {{10, on(1)}, {20, on(40)}, {30, off(40)}, {40, on(41)}, {50, off(41)}, {60, on(61)}},
       {"dit down 20", "dit up 30", "dah down 40", "dah up 50"}},
      {"a straight key on the dit note, the dah note not listened to", withNotes(61, 62, true),
       {{10, on(62)}, {20, on(61)}, {30, off(61)}, {40, off(62)}},
       {"straight down 20", "straight up 30"}},
      {"one channel listened to", withNotes(61, 62, false, 0),
       {{10, on(61, 3)}, {20, on(61, 0)}, {30, note(false, 61, 0, 3)}, {40, note(false, 61, 0, 0)}},
       {"dit down 20", "dit up 40"}},
      {"every channel by default", defaults, {{10, on(61, 9)}, {20, note(false, 61, 0, 9)}},
       {"dit down 10", "dit up 20"}},
      {"a repeated note-on and an off of a note never on", defaults,
       {{10, off(62)}, {20, on(61)}, {30, on(61)}, {40, off(61)}, {50, off(61)}},
       {"dit down 20", "dit up 40"}},
      {"two notes of one contact (C# of two octaves)", defaults,
       {{10, on(61)}, {20, on(1)}, {30, off(61)}, {40, off(1)}},
       {"dit down 10", "dit up 40"}},
      {"a squeeze: both paddles at once", defaults,
       {{10, on(61)}, {10, on(62)}, {90, off(61)}, {95, off(62)}},
       {"dit down 10", "dah down 10", "dit up 90", "dah up 95"}},
  };
  for (const NotesCase& c : cases) EXPECT_EQ(edgesOf(c.input, c.events), c.edges) << c.given;
}

TEST(MidiKeyEvents, givenNotesFromAnotherSenderWeShouldIgnoreThem) {
  MidiEvent stranger = on(61);
  // Note 61 would key dit under the default settings, so only the sender can be the reason for the
  // empty result.
  stranger.sourceClient = 129;
  EXPECT_EQ(edgesOf(MidiKeyInput{}, {{10, stranger}}), std::vector<std::string>{});
}

TEST(MidiKeyEvents, givenNoteOnsWeShouldKeepTheLastForLearningOnTheChannelListenedTo) {
  MidiKeyState state;
  // Only channel 0 is listened to, and 70 is neither the dit nor the dah note: learning has to see
  // notes that key nothing yet.
  startMidiKey(state, withNotes(61, 62, false, 0), kSourceClient, kSourcePort, kOwnClient, kOwnPort);
  std::vector<KeyEdge> edges;
  // Unset rather than 0 before the first note, since 0 is itself a note number that can key.
  EXPECT_FALSE(state.lastNote);
  takeMidiEvent(state, on(70), 10, edges);
  takeMidiEvent(state, offByVelocity(70), 20, edges);
  takeMidiEvent(state, on(71, 5), 30, edges);
  // The velocity-0 event at 20 is a release and the 71 at 30 is on channel 5, so neither replaces
  // the 70.
  EXPECT_EQ(state.lastNote, 70);
  EXPECT_TRUE(edges.empty());
}

TEST(MidiKeyEvents, givenThePortGoingAwayWhileAPaddleIsHeldWeShouldCloseOnceAndLetGo) {
  MidiKeyState state;
  startMidiKey(state, MidiKeyInput{}, kSourceClient, kSourcePort, kOwnClient, kOwnPort);
  std::vector<KeyEdge> edges;
  takeMidiEvent(state, on(62), 100, edges);

  MidiEvent otherPort;
  otherPort.kind = MidiEvent::Kind::PortExit;
  otherPort.client = kSourceClient;
  // Same client, other port: a matching client number alone must not close the key on a port's
  // exit.
  otherPort.port = 1;
  EXPECT_FALSE(takeMidiEvent(state, otherPort, 150, edges));
  MidiEvent othersSubscription;
  othersSubscription.kind = MidiEvent::Kind::Unsubscribed;
  othersSubscription.client = kSourceClient;
  othersSubscription.port = kSourcePort;
  // The sender is our port but the receiver is 130, so another program has stopped listening and
  // ours goes on.
  othersSubscription.destClient = 130;
  EXPECT_FALSE(takeMidiEvent(state, othersSubscription, 160, edges));

  // As the sequencer tells of an unplugged adapter: our subscription ends,
  // then its port, then its client.
  MidiEvent unsubscribed = othersSubscription;
  unsubscribed.destClient = kOwnClient;
  unsubscribed.destPort = kOwnPort;
  MidiEvent portExit = otherPort;
  portExit.port = kSourcePort;
  MidiEvent clientExit;
  clientExit.kind = MidiEvent::Kind::ClientExit;
  clientExit.client = kSourceClient;
  // True tells the caller that the port is gone; the caller then lets go of held contacts with
  // releaseMidiKey, at the same time.
  EXPECT_TRUE(takeMidiEvent(state, unsubscribed, 200, edges));
  releaseMidiKey(state, 200, edges);
  // One unplugging brings several events, and only the first may report the loss, or the user
  // would be told more than once. The late off at 300 must not add a second "dah up" either.
  EXPECT_FALSE(takeMidiEvent(state, portExit, 201, edges));
  EXPECT_FALSE(takeMidiEvent(state, clientExit, 202, edges));
  EXPECT_FALSE(takeMidiEvent(state, off(62), 300, edges));
  EXPECT_EQ(edgeTexts(edges), (std::vector<std::string>{"dah down 100", "dah up 200"}));
}

TEST(MidiKeyEvents, givenEachWayOfGoingWeShouldTakeItAsGone) {
  MidiEvent portExit;
  portExit.kind = MidiEvent::Kind::PortExit;
  portExit.client = kSourceClient;
  portExit.port = kSourcePort;
  MidiEvent clientExit;
  clientExit.kind = MidiEvent::Kind::ClientExit;
  clientExit.client = kSourceClient;
  // The state is made anew for each event, because one that has already reported its port gone
  // answers false to the next. The client's exit names no port: the client number is enough.
  for (const MidiEvent& gone : {portExit, clientExit}) {
    MidiKeyState state;
    startMidiKey(state, MidiKeyInput{}, kSourceClient, kSourcePort, kOwnClient, kOwnPort);
    std::vector<KeyEdge> edges;
    EXPECT_TRUE(takeMidiEvent(state, gone, 10, edges));
  }
}

// The last value is true for the two devices and false for Midi Through and a program's port. The
// tests below pick entries by index, so the order matters.
std::vector<MidiPortInfo> ports() {
  return {
      {14, 0, "Midi Through", "Midi Through Port-0", false},
      {20, 0, "USB Keyboard", "USB Keyboard MIDI 1", true},
      {28, 0, "Vail Adapter", "Vail Adapter MIDI 1", true},
      {129, 0, "VMPK Output", "out", false},
  };
}

TEST(MidiKeyEvents, givenWhatTheSettingsNameWeShouldChooseThatPort) {
  struct Case {
    const char* wanted;
    std::optional<std::string> chosen;
  };
  // "VMPK Output" is found by its client's name and "keyboard" by part of a name in another case.
  // A wish that fits nothing, such as "30:0", gives no port instead of falling back on the
  // automatic choice that the empty wish gets.
  const std::vector<Case> cases = {
      {"", "28:0 Vail Adapter MIDI 1"},                           // the one that looks like a key
      {"24:0 Vail Adapter MIDI 1", "28:0 Vail Adapter MIDI 1"},   // replugged: its new number
      {"20:0 Gone Port", "20:0 USB Keyboard MIDI 1"},             // the name gone: the number
      {"129:0", "129:0 out"},
      {"Vail Adapter MIDI 1", "28:0 Vail Adapter MIDI 1"},
      {"VMPK Output", "129:0 out"},
      {"keyboard", "20:0 USB Keyboard MIDI 1"},
      {"30:0", std::nullopt},
      {"nothing like it", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<MidiPortInfo> port = chooseMidiPort(ports(), c.wanted);
    EXPECT_EQ(port ? std::optional<std::string>(midiPortText(*port)) : std::nullopt, c.chosen) << c.wanted;
  }
  // Without a key's name: the first device's port, never Midi Through.
  std::vector<MidiPortInfo> noKey = ports();
  // Index 2 is the Vail Adapter; 14:0, 20:0 and 129:0 remain.
  noKey.erase(noKey.begin() + 2);
  EXPECT_EQ(midiPortText(*chooseMidiPort(noKey, "")), "20:0 USB Keyboard MIDI 1");
  // A program's port is taken when named, as "129:0" is above, but not by the automatic choice.
  EXPECT_FALSE(chooseMidiPort({ports()[0], ports()[3]}, ""));
}

TEST(MidiKeyEvents, givenEachFailureWeShouldSayItInWords) {
  const MidiPortInfo vail{28, 0, "Vail Adapter", "Vail Adapter MIDI 1", true};
  EXPECT_EQ(midiNoPortText(""), "No MIDI port that looks like a key: is the adapter plugged in?");
  EXPECT_EQ(midiNoPortText("24:0 Vail"), "No MIDI port \"24:0 Vail\": is the adapter plugged in?");
  // The codes are negative errno values, as ALSA returns them. -2 and -13 add a hint on what to
  // do; -12 gives the system's reason alone.
  EXPECT_EQ(midiSequencerFailure(-2),
            "The ALSA sequencer cannot be opened (No such file or directory): MIDI keys need the kernel's snd-seq module");
  EXPECT_EQ(midiSequencerFailure(-13), "The ALSA sequencer cannot be opened (Permission denied): the sound devices are "
                                       "the desktop user's, or the group audio's");
  EXPECT_EQ(midiSequencerFailure(-12), "The ALSA sequencer cannot be opened (Cannot allocate memory)");
  EXPECT_EQ(midiSubscribeFailure(vail, -1), "The MIDI port 28:0 Vail Adapter MIDI 1 cannot be read (Operation not permitted)");
  EXPECT_EQ(midiModeFailure(vail, -1), "The MIDI port 28:0 Vail Adapter MIDI 1 takes no message to switch it into MIDI mode "
                                       "(Operation not permitted)");
  EXPECT_EQ(midiPortGoneNews(vail), "The MIDI port 28:0 Vail Adapter MIDI 1 went away: the MIDI key is closed");
  // Unlike the plain departure above, a failed read also gives the system's reason; both end by
  // saying that the key is closed.
  EXPECT_EQ(midiReadFailureNews(vail, -19),
            "The MIDI port 28:0 Vail Adapter MIDI 1 cannot be read any more (No such device): the MIDI key is closed");
}

}  // namespace
}  // namespace kl::platform::posix
