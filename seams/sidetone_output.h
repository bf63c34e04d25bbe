// SPDX-License-Identifier: GPL-3.0-or-later
// The sidetone's output: a second stream of mono float samples, beside the
// receive output of audio_output.h, asked of the device with the least
// latency it can give, so that a key heard through it can be sent by.
//
// The receive output keeps its deep buffer (a play must never run dry); this
// one is shallow and refilled often, and never deepens. It runs while a key
// is being listened to (the KEY dialog's try area, a sending lesson) and is
// stopped after. The fake platform runs it on the virtual clock.
#pragma once

#include "seams/audio_output.h"

namespace kl::platform {

// Opens the stream with `fill` as its source (called on the stream's own
// thread, `framePosition` counting on from 0 at the start, without a jump
// across an idle time); a second call keeps the first source. When no device
// can be opened, a silent stand-in runs in real time, as for the receive
// output.
//
// While `fill` returns false (nothing to play: the key up, the tone fallen)
// the stream is not filled at all; the next key edge handed on
// (handKeyEdge, key_input.h) calls it again at once. So a source must
// return true for as long as it has anything to sound, a keyer's elements
// still to come included.
AudioFormat startSidetoneOutput(AudioFill fill, void* user);
void stopSidetoneOutput();
bool sidetoneOutputRunning();

// The stream's clock, as the receive output's (audio_output.h): where what it
// has been handed ends and when that reaches the speaker.
AudioClock sidetoneClock();

}  // namespace kl::platform
