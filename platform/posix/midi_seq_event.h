// SPDX-License-Identifier: GPL-3.0-or-later
// An ALSA sequencer event as the MIDI key reads it (midi_key_events.h).
#pragma once

#include <alsa/asoundlib.h>

#include <vector>

#include "platform/posix/midi_key_events.h"

namespace kl::platform::posix {

MidiEvent midiEventFromSeq(const snd_seq_event_t& event);

// The adapter's mode messages (kMidiModeMessages) as events from our port
// `ownPort` straight to the adapter's port, not through a queue.
std::vector<snd_seq_event_t> midiModeEvents(int ownPort, int client, int port);

}  // namespace kl::platform::posix
