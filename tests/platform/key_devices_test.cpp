// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs through the real system: the ALSA sequencer, where the kernel
// offers it (/dev/snd/seq), with a client of the test's own standing for the
// adapter; and a serial port named by KEYLARK_SERIAL_KEY_DEVICE, where the
// machine has one (a pseudo-terminal cannot stand in: it has no TIOCMIWAIT).
// Each is skipped where the machine cannot present it.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/key_input_news.h"
#include "seams/clock.h"
#include "seams/key_input.h"
#include "tests/platform/key_edge_text.h"

namespace kl::platform {
namespace {

struct Received {
  std::mutex lock;
  std::condition_variable came;
  std::vector<KeyEdge> edges;

  static void take(const KeyEdge& edge, void* user) {
    auto* self = static_cast<Received*>(user);
    std::lock_guard<std::mutex> hold(self->lock);
    self->edges.push_back(edge);
    self->came.notify_all();
  }
  // The edges once there are `count`, or what came within two seconds.
  std::vector<KeyEdge> waitFor(std::size_t count) {
    std::unique_lock<std::mutex> hold(lock);
    came.wait_for(hold, std::chrono::seconds(2), [&] { return edges.size() >= count; });
    return edges;
  }
};

std::vector<std::string> contactsOf(const std::vector<KeyEdge>& edges) {
  std::vector<std::string> texts;
  for (const KeyEdge& e : edges) {
    std::string t = edgeText(e);
    texts.push_back(t.substr(0, t.rfind(' ')));
  }
  return texts;
}

// The adapter: a client with a port the key reads and that takes messages.
struct TestAdapter {
  snd_seq_t* seq = nullptr;
  int port = -1;
  TestAdapter() {
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) return;
    snd_seq_set_client_name(seq, "keylark test adapter");
    port = snd_seq_create_simple_port(seq, "keylark test key",
                                      SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE,
                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  }
  ~TestAdapter() {
    if (seq) snd_seq_close(seq);
  }
  std::string address() const { return std::to_string(snd_seq_client_id(seq)) + ":" + std::to_string(port); }
  void note(int number, int velocity) {
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_seq_ev_set_source(&ev, static_cast<unsigned char>(port));
    snd_seq_ev_set_subs(&ev);
    snd_seq_ev_set_direct(&ev);
    snd_seq_ev_set_noteon(&ev, 0, number, velocity);
    snd_seq_event_output_direct(seq, &ev);
  }
  // What the key sent it: "controller 0=0", "program 0".
  std::vector<std::string> messages(std::size_t count) {
    std::vector<std::string> got;
    pollfd fd {};
    snd_seq_poll_descriptors(seq, &fd, 1, POLLIN);
    while (got.size() < count && poll(&fd, 1, 2000) > 0) {
      snd_seq_event_t* ev = nullptr;
      while (snd_seq_event_input_pending(seq, 1) > 0 && snd_seq_event_input(seq, &ev) >= 0) {
        if (ev->type == SND_SEQ_EVENT_CONTROLLER)
          got.push_back("controller " + std::to_string(ev->data.control.param) + "=" + std::to_string(ev->data.control.value));
        else if (ev->type == SND_SEQ_EVENT_PGMCHANGE)
          got.push_back("program " + std::to_string(ev->data.control.value));
      }
    }
    return got;
  }
};

TEST(KeyDevices, givenTheSequencerWeShouldKeyFromAPortsNotesAndSayWhenItGoes) {
  if (access("/dev/snd/seq", R_OK | W_OK) != 0) GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq)";
  TestAdapter adapter;
  ASSERT_GE(adapter.port, 0);
  Received received;
  setKeyEdgeReceiver(Received::take, &received);
  posix::clearKeyInputNews();

  const std::string shown = adapter.address() + " keylark test key";
  const std::vector<std::string> ports = midiKeyPorts();
  EXPECT_NE(std::find(ports.begin(), ports.end(), shown), ports.end());
  MidiKeyInput input;
  input.port = adapter.address();
  input.sendMidiMode = true;
  std::string why;
  ASSERT_TRUE(openMidiKey(input, why)) << why;
  EXPECT_EQ(adapter.messages(2), (std::vector<std::string>{"controller 0=0", "program 0"}));

  const std::int64_t beforeUs = monotonicUs();
  adapter.note(61, 127);
  adapter.note(61, 0);
  adapter.note(2, 127);  // the adapter's own dah number
  std::vector<KeyEdge> edges = received.waitFor(3);
  EXPECT_EQ(contactsOf(edges), (std::vector<std::string>{"dit down", "dit up", "dah down"}));
  for (std::size_t i = 0; i < edges.size(); ++i) {
    EXPECT_GE(edges[i].atUs, i ? edges[i - 1].atUs : beforeUs);
    EXPECT_LE(edges[i].atUs, monotonicUs());
    EXPECT_EQ(edges[i].source, KeySource::Midi);
  }
  EXPECT_EQ(lastMidiNote(), 2);

  // Unplugged with the dah paddle held: one news, the paddle let go.
  snd_seq_delete_simple_port(adapter.seq, adapter.port);
  edges = received.waitFor(4);
  EXPECT_EQ(contactsOf(edges).back(), "dah up");
  std::optional<std::string> news;
  for (int i = 0; i < 200 && !news; ++i) {
    news = takeKeyInputNews();
    if (!news) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(news, "The MIDI port " + shown + " went away: the MIDI key is closed");
  EXPECT_EQ(takeKeyInputNews(), std::nullopt);
  closeMidiKey();
  setKeyEdgeReceiver(nullptr, nullptr);
}

TEST(KeyDevices, givenARealSerialPortWeShouldOpenItWaitOnItsLinesAndStopTheWait) {
  const char* device = std::getenv("KEYLARK_SERIAL_KEY_DEVICE");
  if (!device) GTEST_SKIP() << "no serial port named (KEYLARK_SERIAL_KEY_DEVICE)";
  Received received;
  setKeyEdgeReceiver(Received::take, &received);
  SerialKeyInput input;
  input.device = device;
  std::string why;
  ASSERT_TRUE(openSerialKey(input, why)) << why;
  // Key it meanwhile, if a key is wired; the edges are printed.
  std::this_thread::sleep_for(std::chrono::seconds(std::getenv("KEYLARK_SERIAL_KEY_SECONDS") ? 5 : 0) +
                              std::chrono::milliseconds(200));
  const auto stopAt = std::chrono::steady_clock::now();
  closeSerialKey();  // the thread sits in TIOCMIWAIT: the signal must end it
  const auto stoppedIn = std::chrono::steady_clock::now() - stopAt;
  std::lock_guard<std::mutex> hold(received.lock);
  for (const KeyEdge& e : received.edges) std::printf("%s\n", edgeText(e).c_str());
  std::printf("stopped in %lld us\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(stoppedIn).count()));
  setKeyEdgeReceiver(nullptr, nullptr);
}

}  // namespace
}  // namespace kl::platform
