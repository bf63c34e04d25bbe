// SPDX-License-Identifier: GPL-3.0-or-later
// The audio output: a stream of mono float samples pulled by an audio thread.
//
// It is started by the first sound and stops pulling (the device closed)
// after a few seconds in which the source had nothing to play; the next
// sound wakes it again. When no sound device can be opened, or the device is
// lost while playing, a silent output takes its place that still runs in
// real time, so a play keeps its true pace. The fake platform runs it on the
// virtual clock.
#pragma once

#include <cstdint>

namespace kl::platform {

// Called on the audio thread: fill `frames` mono samples in [-1, 1].
// `framePosition` is the output's running frame count at the first sample;
// it counts on without a jump across a pause, a lost or a reopened device.
// Returns true while the source has something to play (a note queued or
// still sounding), false when it is idle.
using AudioFill = bool (*)(float* out, int frames, std::int64_t framePosition, void* user);

struct AudioFormat {
  int sampleRate = 48000;     // [Hz]
  int bufferFrames = 0;       // frames per fill call
  int latencyFrames = 0;      // frames between a fill and the speaker, as last measured
  bool silent = false;        // true while the stand-in output without a device plays
  // The device's buffer: the most the output may take from the source in one
  // go (a fresh stream fills it whole; a server may ask for several fills at
  // once) [frames]; 0 means one fill.
  int aheadFrames = 0;
};

// Starts the output with `fill` as its source. A second call keeps the first
// source, wakes an output that had stopped pulling, tries to open a device
// again if there was none, and returns the current format.
AudioFormat startAudioOutput(AudioFill fill, void* user);
void stopAudioOutput();

// The format as it is now: silent after a lost device, the latency as last
// measured.
AudioFormat audioFormat();

// Thread-safe: an output that stopped pulling starts again, from the frame
// where it stopped. Call it before anything new is to sound.
void wakeAudioOutput();

// The audio clock: `frame` is where what the output has been handed so far
// ends, and it reaches the speaker at `monotonicUs` (the clock of clock.h);
// the frames before it reach the speaker earlier, one every 1/sampleRate s,
// and the speaker never gets past it (a stalled device holds it there).
// `known` is false while nothing has reached the output since it was (re)started.
struct AudioClock {
  bool known = false;
  std::int64_t frame = 0;
  std::int64_t monotonicUs = 0;  // [us]
  int sampleRate = 0;            // [Hz]
};
AudioClock audioClock();

// The window's beep, wherever it is made: mixed over the output by
// audioBeep below, or queued in turn with the notes by the sound service
// (queueBeep, morse/sound_service.h), so that both sound alike.
inline constexpr double kBeepHz = 880;           // [Hz]
inline constexpr double kBeepSeconds = 0.12;     // [s]
inline constexpr double kBeepGapSeconds = 0.08;  // silence between two beeps [s]
inline constexpr float kBeepLevel = 0.3f;        // peak, of full scale

// Thread-safe: what the output has handed to the device and the speaker has
// not yet played is dropped, within a fill, so that nothing of it is heard
// (a play left in the middle). The frame count goes on without a jump; the
// audio clock is true again after the next fill.
void dropQueuedAudio();
// The same, and the source is asked again from the frame the device would
// have played next: the frame count goes back by what was dropped, so that
// a source told beforehand (the synthesizer's silence) renders a mark's fall
// from where the speaker is rather than a buffer later, after a cut.
void silenceQueuedAudio();

// A short beep (about 880 Hz, shaped), mixed over the output; queued beeps
// follow each other with a short gap. Safe from the program thread.
void audioBeep();

// Whether sound reaches a device. The watcher is called on the audio thread
// whenever that changes (no device could be opened, the device was lost,
// sound is back), never while KEYLARK_AUDIO=silent asks for no device; it
// must only hand the news on (the window posts it to its own thread).
enum class SoundDeviceState { Playing, Missing, Lost };
using SoundDeviceWatcher = void (*)(SoundDeviceState state);
void setSoundDeviceWatcher(SoundDeviceWatcher watcher);

// For tests: how long the source may be idle before the output stops
// pulling [ms].
void setAudioIdleLimitMs(int ms);

// For measurements: the device buffer the next opened device is asked for
// [frames] (0: the output's own), and the underrun margin, the least the
// device held ahead of the speaker when a fill was handed to it, since the
// last reset [us] (-1: no fill yet), with how often the sound server said
// the stream ran dry since then.
void setAudioDeviceBufferFrames(int frames);
// For measurements: whether the next audio thread started asks for priority
// (true unless told otherwise).
void setAudioPriorityAsked(bool asked);
std::int64_t audioLeastHeldUs();
int audioServerUnderflows();
void resetAudioLeastHeld();

}  // namespace kl::platform
