// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI key: a port of the ALSA sequencer listened to by a thread of its
// own, which sleeps in poll on the sequencer's descriptors and a pipe that
// wakes it to stop. Each note is stamped with the monotonic clock the moment
// the thread reads it, and its edge handed on at once.
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

#include "platform/posix/key_input_news.h"
#include "platform/posix/midi_key_events.h"
#include "platform/posix/midi_seq_event.h"
#include "runtime/text.h"
#include "seams/clock.h"
#include "seams/key_input.h"

namespace kl::platform {
namespace posix {

MidiEvent midiEventFromSeq(const snd_seq_event_t& ev) {
  MidiEvent e;
  e.sourceClient = ev.source.client;
  e.sourcePort = ev.source.port;
  switch (ev.type) {
    case SND_SEQ_EVENT_NOTEON:
    case SND_SEQ_EVENT_NOTEOFF:
      e.kind = ev.type == SND_SEQ_EVENT_NOTEON ? MidiEvent::Kind::NoteOn : MidiEvent::Kind::NoteOff;
      e.channel = ev.data.note.channel;
      e.note = ev.data.note.note;
      e.velocity = ev.data.note.velocity;
      break;
    case SND_SEQ_EVENT_PORT_EXIT:
      e.kind = MidiEvent::Kind::PortExit;
      e.client = ev.data.addr.client;
      e.port = ev.data.addr.port;
      break;
    case SND_SEQ_EVENT_CLIENT_EXIT:
      e.kind = MidiEvent::Kind::ClientExit;
      e.client = ev.data.addr.client;
      break;
    case SND_SEQ_EVENT_PORT_UNSUBSCRIBED:
      e.kind = MidiEvent::Kind::Unsubscribed;
      e.client = ev.data.connect.sender.client;
      e.port = ev.data.connect.sender.port;
      e.destClient = ev.data.connect.dest.client;
      e.destPort = ev.data.connect.dest.port;
      break;
    default:
      break;
  }
  return e;
}

std::vector<snd_seq_event_t> midiModeEvents(int ownPort, int client, int port) {
  std::vector<snd_seq_event_t> events;
  for (const MidiControlMessage& m : kMidiModeMessages) {
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_seq_ev_set_source(&ev, static_cast<unsigned char>(ownPort));
    snd_seq_ev_set_dest(&ev, static_cast<unsigned char>(client), static_cast<unsigned char>(port));
    snd_seq_ev_set_direct(&ev);
    if (m.kind == MidiControlMessage::Kind::Controller)
      snd_seq_ev_set_controller(&ev, m.channel, m.param, m.value);
    else
      snd_seq_ev_set_pgmchange(&ev, m.channel, m.value);
    events.push_back(ev);
  }
  return events;
}

}  // namespace posix

namespace {

using posix::MidiPortInfo;

struct SeqCloser {
  void operator()(snd_seq_t* seq) const { snd_seq_close(seq); }
};
using Seq = std::unique_ptr<snd_seq_t, SeqCloser>;

int openSequencer(Seq& seq) {
  // Without the kernel's sequencer libasound would say so on standard
  // error each time; the reason goes into the program's own words instead.
  if (access("/dev/snd/seq", F_OK) != 0) return -errno;
  snd_seq_t* raw = nullptr;
  const int err = snd_seq_open(&raw, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  if (err < 0) return err;
  seq.reset(raw);
  snd_seq_set_client_name(raw, "KEYLARK");
  return 0;
}

// Every port another client offers to be read from.
std::vector<MidiPortInfo> readablePorts(snd_seq_t* seq) {
  std::vector<MidiPortInfo> ports;
  snd_seq_client_info_t* client = nullptr;
  snd_seq_port_info_t* port = nullptr;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  const int self = snd_seq_client_id(seq);
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(seq, client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq, port) >= 0) {
      const unsigned caps = snd_seq_port_info_get_capability(port);
      const unsigned wantedCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
      if ((caps & wantedCaps) != wantedCaps || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
      const unsigned type = snd_seq_port_info_get_type(port);
      ports.push_back(MidiPortInfo{id, snd_seq_port_info_get_port(port), snd_seq_client_info_get_name(client),
                                   snd_seq_port_info_get_name(port),
                                   (type & SND_SEQ_PORT_TYPE_HARDWARE) != 0});
    }
  }
  return ports;
}

int sendModeMessages(snd_seq_t* seq, int ownPort, const MidiPortInfo& to) {
  for (snd_seq_event_t& ev : posix::midiModeEvents(ownPort, to.client, to.port)) {
    const int err = snd_seq_event_output_direct(seq, &ev);
    if (err < 0) return err;
  }
  return 0;
}

struct MidiKey {
  Seq seq;
  int wakeRead = -1, wakeWrite = -1;
  std::thread thread;
  MidiPortInfo port;
  posix::MidiKeyState state;  // the thread's once it runs
};

// Left to the process's end if never closed: a thread still running then
// must not be joined by a static destructor (std::thread would abort).
MidiKey* current = nullptr;
std::atomic<int> lastNote{-1};

void handAll(const std::vector<KeyEdge>& edges) {
  for (const KeyEdge& edge : edges) handKeyEdge(edge);
}

// Reads every event waiting; false when the input must close.
bool readEvents(MidiKey& key) {
  std::vector<KeyEdge> edges;
  for (;;) {
    snd_seq_event_t* ev = nullptr;
    const int got = snd_seq_event_input(key.seq.get(), &ev);
    if (got == -EAGAIN) return true;
    if (got == -ENOSPC) continue;  // the kernel's queue overran: what was lost is lost, the rest goes on
    const std::int64_t atUs = monotonicUs();
    if (got < 0) {
      releaseMidiKey(key.state, atUs, edges);
      handAll(edges);
      posix::postKeyInputNews(posix::midiReadFailureNews(key.port, got));
      return false;
    }
    edges.clear();
    const bool gone = takeMidiEvent(key.state, posix::midiEventFromSeq(*ev), atUs, edges);
    if (key.state.lastNote) lastNote.store(*key.state.lastNote);
    if (gone) releaseMidiKey(key.state, atUs, edges);
    handAll(edges);
    if (gone) {
      posix::postKeyInputNews(posix::midiPortGoneNews(key.port));
      return false;
    }
  }
}

void listen(MidiKey* key) {
  snd_seq_t* seq = key->seq.get();
  const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
  std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
  snd_seq_poll_descriptors(seq, fds.data(), static_cast<unsigned>(count), POLLIN);
  fds[static_cast<std::size_t>(count)] = pollfd{key->wakeRead, POLLIN, 0};
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[static_cast<std::size_t>(count)].revents) return;
    for (int i = 0; i < count; ++i) {
      if (fds[static_cast<std::size_t>(i)].revents & (POLLERR | POLLHUP | POLLNVAL)) {
        // A sequencer that will only ever say this would keep poll awake.
        std::vector<KeyEdge> edges;
        releaseMidiKey(key->state, monotonicUs(), edges);
        handAll(edges);
        posix::postKeyInputNews(posix::midiReadFailureNews(key->port, -EIO));
        return;
      }
    }
    if (!readEvents(*key)) return;
  }
}

}  // namespace

std::vector<std::string> midiKeyPorts() {
  Seq seq;
  if (openSequencer(seq) < 0) return {};
  std::vector<std::string> texts;
  for (const MidiPortInfo& port : readablePorts(seq.get())) texts.push_back(cp932FromUtf8(posix::midiPortText(port)));
  return texts;
}

bool openMidiKey(const MidiKeyInput& input, std::string& why) {
  closeMidiKey();
  auto key = std::make_unique<MidiKey>();
  if (int err = openSequencer(key->seq); err < 0) {
    why = posix::midiSequencerFailure(err);
    return false;
  }
  snd_seq_t* seq = key->seq.get();
  const std::string wanted = utf8FromCp932(input.port);
  const std::optional<MidiPortInfo> port = posix::chooseMidiPort(readablePorts(seq), wanted);
  if (!port) {
    why = posix::midiNoPortText(wanted);
    return false;
  }
  key->port = *port;
  const int ownPort = snd_seq_create_simple_port(seq, "key", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (ownPort < 0) {
    why = posix::midiSubscribeFailure(*port, ownPort);
    return false;
  }
  if (int err = snd_seq_connect_from(seq, ownPort, port->client, port->port); err < 0) {
    why = posix::midiSubscribeFailure(*port, err);
    return false;
  }
  // The system's announcements tell of ports and clients that go; without
  // them the key still works, but an unplugged adapter is not said.
  snd_seq_connect_from(seq, ownPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
  if (input.sendMidiMode) {
    if (int err = sendModeMessages(seq, ownPort, *port); err < 0) {
      why = posix::midiModeFailure(*port, err);
      return false;
    }
  }
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) < 0) {
    why = posix::midiSubscribeFailure(*port, errno);
    return false;
  }
  key->wakeRead = pipeEnds[0];
  key->wakeWrite = pipeEnds[1];
  startMidiKey(key->state, input, port->client, port->port, snd_seq_client_id(seq), ownPort);
  lastNote.store(-1);
  key->thread = std::thread(listen, key.get());
  current = key.release();
  why.clear();
  return true;
}

void closeMidiKey() {
  if (!current) return;
  const char stop = 1;
  while (write(current->wakeWrite, &stop, 1) < 0 && errno == EINTR) {
  }
  current->thread.join();
  close(current->wakeRead);
  close(current->wakeWrite);
  delete current;
  current = nullptr;
}

std::optional<int> lastMidiNote() {
  const int note = lastNote.load();
  if (note < 0) return std::nullopt;
  return note;
}

}  // namespace kl::platform
