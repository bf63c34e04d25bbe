// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI key over events as the sequencer makes them of a device's bytes:
// libasound's byte-to-event coder is the one the kernel's MIDI driver
// follows, running status and all; and the adapter's mode messages as they
// go out on the wire.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/midi_seq_event.h"
#include "tests/platform/key_edge_text.h"

namespace kl::platform::posix {
namespace {

constexpr int kAdapterClient = 24;

// The sequencer's events for `bytes` as a device sends them, each from the
// adapter's port.
std::vector<snd_seq_event_t> eventsOfBytes(const std::vector<unsigned char>& bytes) {
  snd_midi_event_t* coder = nullptr;
  EXPECT_EQ(snd_midi_event_new(64, &coder), 0);
  std::vector<snd_seq_event_t> events;
  for (unsigned char byte : bytes) {
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    if (snd_midi_event_encode_byte(coder, byte, &ev) == 1) {
      ev.source.client = kAdapterClient;
      ev.source.port = 0;
      events.push_back(ev);
    }
  }
  snd_midi_event_free(coder);
  return events;
}

TEST(MidiSeqEvent, givenAnAdaptersBytesInRunningStatusWeShouldKeyEachPaddle) {
  // The Vail adapter in passthrough: the dit paddle (note 1) pressed and
  // let go, then the dah (note 2), one status byte for all, each off a
  // note-on of velocity 0; a controller between that is no note.
  const std::vector<unsigned char> bytes = {0x90, 0x01, 0x7F, 0x01, 0x00, 0xB0, 0x07, 0x64,
                                            0x90, 0x02, 0x7F, 0x02, 0x00, 0x80, 0x02, 0x40};
  MidiKeyState state;
  startMidiKey(state, MidiKeyInput{}, kAdapterClient, 0, 128, 0);
  std::vector<KeyEdge> edges;
  std::int64_t atUs = 0;
  for (const snd_seq_event_t& ev : eventsOfBytes(bytes)) takeMidiEvent(state, midiEventFromSeq(ev), atUs += 1000, edges);
  EXPECT_EQ(edgeTexts(edges), (std::vector<std::string>{"dit down 1000", "dit up 2000", "dah down 4000", "dah up 5000"}));
}

TEST(MidiSeqEvent, givenTheSequencersAnnouncementsWeShouldReadWhoWent) {
  snd_seq_event_t ev;
  snd_seq_ev_clear(&ev);
  ev.type = SND_SEQ_EVENT_PORT_EXIT;
  ev.data.addr.client = 24;
  ev.data.addr.port = 1;
  MidiEvent e = midiEventFromSeq(ev);
  EXPECT_EQ(e.kind, MidiEvent::Kind::PortExit);
  EXPECT_EQ(e.client, 24);
  EXPECT_EQ(e.port, 1);
  ev.type = SND_SEQ_EVENT_PORT_UNSUBSCRIBED;
  ev.data.connect.sender = {24, 0};
  ev.data.connect.dest = {128, 2};
  e = midiEventFromSeq(ev);
  EXPECT_EQ(e.kind, MidiEvent::Kind::Unsubscribed);
  EXPECT_EQ(e.client * 1000 + e.port, 24000);
  EXPECT_EQ(e.destClient * 1000 + e.destPort, 128002);
  ev.type = SND_SEQ_EVENT_CLOCK;
  EXPECT_EQ(midiEventFromSeq(ev).kind, MidiEvent::Kind::Other);
}

TEST(MidiSeqEvent, givenTheModeMessagesWeShouldSendControllerZeroAtZeroThenProgramZero) {
  snd_midi_event_t* coder = nullptr;
  ASSERT_EQ(snd_midi_event_new(64, &coder), 0);
  snd_midi_event_no_status(coder, 1);  // every message with its status byte
  std::vector<unsigned char> wire;
  for (const snd_seq_event_t& ev : midiModeEvents(3, 24, 0)) {
    EXPECT_EQ(ev.dest.client, 24);
    EXPECT_EQ(ev.source.port, 3);
    EXPECT_EQ(ev.queue, SND_SEQ_QUEUE_DIRECT);
    unsigned char bytes[8];
    const long n = snd_midi_event_decode(coder, bytes, sizeof bytes, &ev);
    ASSERT_GT(n, 0);
    wire.insert(wire.end(), bytes, bytes + n);
  }
  snd_midi_event_free(coder);
  EXPECT_EQ(wire, (std::vector<unsigned char>{0xB0, 0x00, 0x00, 0xC0, 0x00}));
}

}  // namespace
}  // namespace kl::platform::posix
