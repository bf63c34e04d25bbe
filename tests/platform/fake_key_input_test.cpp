// SPDX-License-Identifier: GPL-3.0-or-later
// The fake key inputs as the KEY dialog's and the sending tests drive them:
// scripted notes and lines handed on as edges with their own times, through
// the real inputs' rules; open failures, a vanish mid-send and what was
// opened and closed.
#include "platform/fake/fake_key_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "seams/event_loop.h"
#include "seams/key_input.h"
#include "shell/reset_for_tests.h"
#include "tests/platform/key_edge_text.h"

namespace kl {
namespace {

using platform::KeyEdge;

struct Handed {
  std::int64_t handedAtUs;  // the virtual clock when it came
  KeyEdge edge;
};

class FakeKeyInput : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    platform::setKeyEdgeReceiver(
        [](const KeyEdge& edge, void* user) { static_cast<FakeKeyInput*>(user)->handed.push_back({fake::nowUs(), edge}); },
        this);
  }
  void TearDown() override { platform::setKeyEdgeReceiver(nullptr, nullptr); }

  // Runs the virtual clock to `us`, as a wait of the program would.
  void runTo(std::int64_t us) {
    fake::at(us / 1000, [] {});
    while (fake::nowUs() < us) platform::pumpEvents(us / 1000);
  }
  std::vector<std::string> edges() const {
    std::vector<KeyEdge> e;
    for (const Handed& h : handed) e.push_back(h.edge);
    return platform::edgeTexts(e);
  }
  std::vector<Handed> handed;
};

TEST_F(FakeKeyInput, givenAScriptedPaddleWeShouldHandItsEdgesStampedWithTheirTimesEvenWhenLate) {
  fake::setMidiPorts({"20:0 USB Keyboard MIDI 1", "24:0 Vail Adapter MIDI 1"});
  fake::setKeyEdgeLateUs(25000);
  fake::midiNoteAt(10000, 61, 127);
  fake::midiNoteAt(70000, 61, 0);
  fake::midiNoteAt(80000, 1, 127);  // the adapter's own dit number
  fake::midiNoteAt(90000, 1, 0);
  fake::midiNoteAt(95000, 70, 127);
  std::string why;
  ASSERT_TRUE(platform::openMidiKey(platform::MidiKeyInput{}, why));
  runTo(200000);
  EXPECT_EQ(edges(), (std::vector<std::string>{"dit down 10000", "dit up 70000", "dit down 80000", "dit up 90000"}));
  EXPECT_EQ(handed.front().handedAtUs, 35000);
  EXPECT_EQ(platform::lastMidiNote(), 70);
  EXPECT_EQ(platform::midiKeyPorts().size(), 2u);
  EXPECT_EQ(fake::keyInputLog(),
            std::vector<std::string>{"open midi 24:0 Vail Adapter MIDI 1 dit=61 dah=62 straight=0 channel=-1 mode=0"});
}

TEST_F(FakeKeyInput, givenTheMidiPortVanishingMidSendWeShouldGiveOneNewsLetGoAndClose) {
  fake::setMidiPorts({"24:0 Vail Adapter MIDI 1"});
  fake::midiNoteAt(10000, 62, 100);
  fake::midiVanishAt(40000);
  fake::midiNoteAt(50000, 62, 0);
  std::string why;
  ASSERT_TRUE(platform::openMidiKey(platform::MidiKeyInput{}, why));
  runTo(100000);
  EXPECT_EQ(edges(), (std::vector<std::string>{"dah down 10000", "dah up 40000"}));
  EXPECT_FALSE(fake::midiKeyOpen());
  EXPECT_EQ(platform::takeKeyInputNews(), "The MIDI port 24:0 Vail Adapter MIDI 1 went away: the MIDI key is closed");
  EXPECT_EQ(platform::takeKeyInputNews(), std::nullopt);
  EXPECT_TRUE(platform::midiKeyPorts().empty());
  EXPECT_FALSE(platform::openMidiKey(platform::MidiKeyInput{}, why));
  EXPECT_EQ(why, "No MIDI port that looks like a key: is the adapter plugged in?");
}

TEST_F(FakeKeyInput, givenASerialKeyWeShouldKeyThroughTheAssignedLinesWithTheirBounce) {
  fake::setSerialPorts({"/dev/ttyUSB0"});
  using platform::SerialLine;
  fake::serialLineAt(10000, SerialLine::Cts, true);   // not listened to: dit on DSR
  fake::serialLineAt(20000, SerialLine::Dcd, true);
  fake::serialLineAt(20500, SerialLine::Dcd, false);  // a bounce
  fake::serialLineAt(21000, SerialLine::Dcd, true);
  fake::serialLineAt(80000, SerialLine::Dcd, false);
  fake::serialLineAt(90000, SerialLine::Dsr, true);
  fake::serialVanishAt(120000, EIO);
  platform::SerialKeyInput input;
  input.dit = SerialLine::Dsr;
  input.dah = SerialLine::Dcd;
  std::string why;
  ASSERT_TRUE(platform::openSerialKey(input, why)) << why;
  runTo(200000);
  EXPECT_EQ(edges(), (std::vector<std::string>{"dah down 20000", "dah up 80000", "dit down 90000", "dit up 120000"}));
  EXPECT_EQ(platform::takeKeyInputNews(),
            "The serial port /dev/ttyUSB0 went away (Input/output error): the serial key is closed");
  EXPECT_EQ(fake::keyInputLog(), std::vector<std::string>{"open serial /dev/ttyUSB0 dit=DSR dah=DCD straight=0"});
}

TEST_F(FakeKeyInput, givenRefusalsWeShouldFailWithTheirReasonsAndRecordOpensAndCloses) {
  fake::failSerialOpens("/dev/ttyUSB0: Permission denied");
  std::string why;
  EXPECT_FALSE(platform::openSerialKey(platform::SerialKeyInput{}, why));
  EXPECT_EQ(why, "/dev/ttyUSB0: Permission denied");
  fake::failSerialOpens("");
  EXPECT_FALSE(platform::openSerialKey(platform::SerialKeyInput{}, why));
  EXPECT_EQ(why, "/dev/ttyUSB0: No such file or directory (is the adapter plugged in?)");
  fake::setMidiPorts({"24:0 Vail Adapter MIDI 1"});
  fake::failMidiOpens("The ALSA sequencer cannot be opened");
  EXPECT_FALSE(platform::openMidiKey(platform::MidiKeyInput{}, why));
  fake::failMidiOpens("");
  platform::MidiKeyInput learned;
  learned.ditNote = 40;
  learned.sendMidiMode = true;
  ASSERT_TRUE(platform::openMidiKey(learned, why));
  platform::closeMidiKey();
  platform::closeMidiKey();
  EXPECT_EQ(fake::keyInputLog(), (std::vector<std::string>{
                                     "open serial failed: /dev/ttyUSB0: Permission denied",
                                     "open serial failed: /dev/ttyUSB0: No such file or directory (is the adapter plugged in?)",
                                     "open midi failed: The ALSA sequencer cannot be opened",
                                     "open midi 24:0 Vail Adapter MIDI 1 dit=40 dah=62 straight=0 channel=-1 mode=1",
                                     "close midi",
                                 }));
  EXPECT_EQ(fake::openedMidiKey()->ditNote, 40);
}

TEST_F(FakeKeyInput, givenNotesWhileClosedWeShouldHandNothing) {
  fake::setMidiPorts({"24:0 Vail Adapter MIDI 1"});
  fake::midiNoteAt(10000, 61, 127);
  runTo(50000);
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(platform::lastMidiNote(), std::nullopt);
}

}  // namespace
}  // namespace kl
