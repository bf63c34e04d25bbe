// SPDX-License-Identifier: GPL-3.0-or-later
// What the sound service shares with the air (morse/ only): its live
// synthesizer, where its queue ends, and its audio clock.
#pragma once

#include <cstdint>
#include <optional>

#include "morse/synth_engine.h"

namespace kl {

// The synthesizer the audio output fills from.
Synth& liveSynth();
// What the notes queued but not yet started (QueueVoiceNote before
// StartSound) will last [frames]; 0 when none wait.
double waitingNoteFrames();
// The frame at the speaker now; -1 while the output cannot tell.
double speakerFrameNow();
// When what is made at `frame` of the output's running count reaches the
// speaker, through the band's filter (later by its group delay while the
// band plays) [monotonicUs]; empty while the output cannot tell or for a
// negative frame.
std::optional<std::int64_t> heardThroughFilterAtUs(double frame);

}  // namespace kl
