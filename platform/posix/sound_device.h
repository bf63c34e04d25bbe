// SPDX-License-Identifier: GPL-3.0-or-later
// One open stream to a sound device, written by writes that wait from the
// audio thread, at most a second once it plays: PulseAudio (also PipeWire's
// PulseAudio service) first, ALSA when no sound server answers. Both report how long the samples written so
// far take to reach the speaker, which is what the audio clock is made of.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace kl::platform::posix {

struct SoundDevice {
  enum Kind { None, Pulse, Alsa } kind = None;
  void* handle = nullptr;   // our PulseAudio or ALSA stream
  int sampleRate = 0;       // [Hz]
  int bufferFrames = 0;     // the buffer the device granted [frames]
  std::string name;         // "PulseAudio", "ALSA"
  int unwrittenFrames = 0;  // of the last write, left out when it was abandoned [frames]
};

// Opens the default device for float mono at `sampleRate`, asking for
// `targetLatencyFrames` of buffer, refilled `fillFrames` at a time; ALSA's
// default device only when `alsaOnly`. On failure returns false and says why
// in `why`.
//
// The receive output's stream ("Morse") never runs dry but when starved, and
// its underflows are counted for measurements (soundServerUnderflows); the
// sidetone's ("Sidetone") is let run dry between marks on purpose, and its
// are not.
enum class StreamRole { Receive, Sidetone };
bool openSoundDevice(SoundDevice& device, int sampleRate, int fillFrames, int targetLatencyFrames, bool alsaOnly,
                     std::string& why, StreamRole role = StreamRole::Receive);

// Blocks until the device has room for at least `frames`, so that a source
// may be asked for them only when they can be handed on at once (what is
// written is then as fresh as it can be); returns the room [frames], or -1
// (with the reason) when the device or its server is gone or stalled.
int awaitSoundDeviceRoom(SoundDevice& device, int frames, std::string& why);

// Asks for a deeper buffer on the open stream; false where the device
// cannot change it while open (ALSA: its buffer is fixed when opened).
bool deepenSoundDevice(SoundDevice& device, int targetLatencyFrames);

// How often the sound server said this stream ran dry since it was opened
// (PulseAudio's underflow; 0 on ALSA).
int soundDeviceUnderflows(const SoundDevice& device);

// Blocks until the device has taken all `frames`, or until `abandon` is set
// (what is left of them is not wanted: it would be dropped); false (with the
// reason) when the device or its server is gone.
bool writeSoundDevice(SoundDevice& device, const float* samples, int frames, const std::atomic<bool>& abandon,
                      std::string& why);

// How long until the last frame written is at the speaker [us]; -1 unknown.
std::int64_t soundDeviceDelayUs(SoundDevice& device);

// Drops what has been written and not yet played; the stream stays open and
// plays what is written next. Returns how many written frames were dropped
// (what the device had not yet taken to play), 0 when it cannot tell.
int flushSoundDevice(SoundDevice& device);

// For measurements: how often the sound server said a stream of ours ran
// dry (PulseAudio's underflow), since the last reset.
int soundServerUnderflows();
void resetSoundServerUnderflows();

// Closes the stream without waiting for what is buffered (silence by then).
void closeSoundDevice(SoundDevice& device);

}  // namespace kl::platform::posix
