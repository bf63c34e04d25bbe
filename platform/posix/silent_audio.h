// The stand-in output for a machine without a sound device: a thread of its
// own pulls the samples in real time and discards them, so that a play keeps
// its true pace.
#pragma once

#include "platform/audio_output.h"

namespace kl::platform::posix {

// Starts the thread; `format` gives the rate and the frames per fill.
void startSilentOutput(AudioFill fill, void* user, const AudioFormat& format);
void stopSilentOutput();

}  // namespace kl::platform::posix
