// The audio output: a stream of mono float samples pulled by an audio thread.
//
// It is opened once for the program's life. When no sound device can be
// opened, a silent output takes its place that still runs in real time, so a
// play keeps its true pace. The fake platform runs it on the virtual clock.
#pragma once

#include <cstdint>

namespace kl::platform {

// Called on the audio thread: fill `frames` mono samples in [-1, 1].
// `framesPlayed` is the output's running frame count at the first sample.
using AudioFill = void (*)(float* out, int frames, std::int64_t framePosition, void* user);

struct AudioFormat {
  int sampleRate = 48000;     // [Hz]
  int bufferFrames = 0;       // frames per fill call (about 5 ms)
  int latencyFrames = 0;      // frames between a fill and the speaker
  bool silent = false;        // true for the stand-in output without a device
};

// Starts the output with `fill` as its source. Idempotent: a second call
// returns the running format and keeps the first source.
AudioFormat startAudioOutput(AudioFill fill, void* user);
void stopAudioOutput();

// A short beep (about 880 Hz, shaped), mixed over the output; queued beeps
// follow each other with a short gap. Safe from the program thread.
void audioBeep();

}  // namespace kl::platform
