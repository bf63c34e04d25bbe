// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring what the audio output actually played: a private PulseAudio
// server with a null sink (scripts/pulse-private.sh), a recording of the
// sink's monitor by parec, busy loops to load the machine, and the keying
// measured on the recording. Used by bench/ and by the live-output tests.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace kl::live {

// --- the private sound server --------------------------------------------------
struct PrivateServer {
  std::string dir;      // its runtime folder
  std::string address;  // "unix:DIR/native", for PULSE_SERVER
  pid_t pid = 0;        // the server process the script started
};
// True when pulseaudio, parec and pactl are installed.
bool pulseaudioInstalled();
// Starts a server in `dir` and points this process's PULSE_SERVER at it.
// False (with the reason) when pulseaudio is not installed or will not start.
bool startPrivateServer(PrivateServer& server, const std::string& dir, std::string& why);
// Stops the server started by startPrivateServer, and only that one.
void stopPrivateServer(PrivateServer& server);
// Stops it and removes its folder and the one made for it (see freshDir).
void removePrivateServer(PrivateServer& server);
// A new folder for a private server: /tmp/<prefix>-XXXXXX/pulse.
std::string freshDir(const std::string& prefix);
// The CPU time the server has used so far [s]; -1 if it is gone.
double serverCpuSeconds(const PrivateServer& server);
// Streams playing on the server now (pactl list short sink-inputs).
int serverStreams(const PrivateServer& server);
// Waits (3 s at most) until the null sink renders no further ahead than it is
// configured to: the block it rendered at the server's start would hold back
// a stream made before it has played out, which no long-running server does.
void awaitSinkSettled(const PrivateServer& server);
// Writes an ALSA configuration into the server's folder whose default device
// is ALSA's PulseAudio plugin (so ALSA's own path plays into this server
// without a sound card) and returns its path, for ALSA_CONFIG_PATH; "" when
// the plugin is not installed.
std::string alsaThroughServerConfig(const PrivateServer& server);

// --- recording the null sink ----------------------------------------------------

struct Recorder {
  pid_t pid = 0;          // parec
  int pipe = -1;
  std::thread reader;
  std::mutex lock;                // samples, while the reader runs
  std::vector<float> samples;     // mono, 48 kHz; read them after stopRecording
  // The earliest moment sample 0 can have been played, from the arrival
  // times of the blocks read [monotonicUs]: each block arrives after its
  // last sample was played, so arrival - position is an upper bound of the
  // playing time of sample 0, and the least of them is the tightest.
  std::atomic<std::int64_t> sample0Us{INT64_MAX};
  // Every block: the frame where it ended and when it arrived [monotonicUs].
  std::vector<std::pair<std::int64_t, std::int64_t>> blocks;
};
constexpr int kRecordRate = 48000;  // [Hz]
bool startRecording(Recorder& recorder, const PrivateServer& server, std::string& why);
void stopRecording(Recorder& recorder);
// A private server in a fresh folder (see freshDir) with its null sink being
// recorded: false, with the reason and nothing left behind, when either
// will not start.
bool startRecordedServer(PrivateServer& server, Recorder& recorder, std::string& why);
// The CPU time the reader thread has used so far [s] (the measurement's own
// cost, to be left out of KEYLARK's).
double recorderCpuSeconds(Recorder& recorder);
// When `frame` of the recording was played [monotonicUs], on the recording's
// own sample clock (the null sink makes exactly 48 000 samples a second):
// sample 0 placed by the median of the tightest arrival bound of each second
// (see sample0Us), and every later sample one 1/48000 s after the one before.
// A run with a step in it (samples lost or repeated) shows as a dropout.
// After stopRecording.
std::int64_t playedAtUs(const Recorder& recorder, double frame);
// While recording: when the first sample louder than `level` was played
// [monotonicUs, by sample0Us]; -1 if none yet.
std::int64_t firstSoundUs(Recorder& recorder, float level);

// --- load: busy loops in processes of their own -----------------------------------
// The machine's load average over the last minute (/proc/loadavg); -1 unknown.
double loadAverage();
struct Load {
  std::vector<pid_t> pids;
};
// One busy process per core this process may run on, but `spareCores` (at
// least one process).
Load startLoad(int spareCores = 1);
void stopLoad(Load& load);

// --- the keying on a recording -----------------------------------------------------
// Key-down and key-up instants (half amplitude of the tone's envelope),
// interpolated between samples [frames].
struct Keying {
  std::vector<double> down, up;
};
Keying measureKeying(const std::vector<float>& samples, double toneHz, int sampleRate);

}  // namespace kl::live
