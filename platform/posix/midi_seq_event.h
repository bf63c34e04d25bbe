// SPDX-License-Identifier: GPL-3.0-or-later
// An ALSA sequencer event as the MIDI key reads it (midi_key_events.h).
#pragma once

#include <alsa/asoundlib.h>

#include "platform/posix/midi_key_events.h"

namespace kl::platform::posix {

MidiEvent midiEventFromSeq(const snd_seq_event_t& event);

}  // namespace kl::platform::posix
