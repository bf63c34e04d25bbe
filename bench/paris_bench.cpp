// SPDX-License-Identifier: GPL-3.0-or-later
// The speed-test text (PARIS twenty times) played through the real sound
// service and audio output into a private PulseAudio null sink, recorded
// from the sink's monitor and measured on the recording: what a user hears,
// not what was scheduled. Each tempo is played twice, on an idle machine and
// with every core but one busy.
//
//   keylark_bench_paris [tempo ...]     (default: 140 253, i.e. 100 and 181 letters/min)
//   keylark_bench_paris latency=250 [tempo ...]
//                                       the same through a stream of 250 ms
//                                       (PULSE_LATENCY_MSEC, as a user may set it)
//   keylark_bench_paris alsa [tempo ...]
//                                       the same through ALSA's own path
//                                       (KEYLARK_AUDIO=alsa), into the server
//                                       by ALSA's PulseAudio plugin
//   keylark_bench_paris idle            what an idle KEYLARK costs after a sound
//   keylark_bench_paris external runs=N [priority=normal] [buffer=FRAMES] [tempo ...]
//                                       N runs of each tempo under a load the
//                                       caller makes (bench/loaded_runs.sh), the
//                                       audio thread not raised, a device buffer
//                                       of FRAMES; each run ends in a RUN line
//
// Per run: total length against the ideal, every mark and gap against its
// ideal length, marks lost or split (dropouts), silence added between
// characters, how long after its last mark ended at the speaker each
// character's display write was made (timed to the audio clock, as the
// playback driver times it), whether the
// play's wall time and its sound time differ by more than one fill, and the
// CPU of KEYLARK and of the sound server while playing.
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/keying_ideal.h"
#include "bench/keying_report.h"
#include "bench/live_audio.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "seams/app.h"
#include "seams/audio_output.h"
#include "seams/clock.h"
#include "runtime/runtime.h"

namespace {

using kl::bench::seconds;

constexpr double kToneHz = 698.4564628660078;  // note 33, the default tone

using kl::bench::Ideal;
using kl::bench::idealOf;
using kl::bench::Stats;

const char* streamLatencyMs = nullptr;  // PULSE_LATENCY_MSEC for KEYLARK's stream; nullptr: its own
bool throughAlsa = false;               // KEYLARK_AUDIO=alsa
bool loadFromOutside = false;           // "external": the load is the caller's; every run unloaded by us


void runOnce(int tempo, bool loaded) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += i ? " PARIS" : "PARIS";
  const Ideal ideal = idealOf(text);
  const double unit = kl::unitSeconds(tempo);

  kl::live::PrivateServer server;
  kl::live::Recorder recorder;
  std::string why;
  if (!kl::live::startRecordedServer(server, recorder, why)) {
    std::printf("cannot measure: %s\n", why.c_str());
    return;
  }
  kl::live::Load load;
  if (loaded) load = kl::live::startLoad();
  // What the server spends on the recording alone, before anything plays:
  // the share of its CPU that is the measurement's, not the play's.
  const double baseline0 = kl::live::serverCpuSeconds(server);
  const std::int64_t baselineWall0 = kl::platform::monotonicUs();
  kl::waitUntil([] { return false; }, kl::platform::monotonicMs() + 5000);
  const double recordingServerShare = (kl::live::serverCpuSeconds(server) - baseline0) /
                                      (static_cast<double>(kl::platform::monotonicUs() - baselineWall0) / 1e6);

  kl::resetSoundService();
  kl::resetSettings();
  // Only for KEYLARK's stream: the recorder, started before, keeps its own.
  if (streamLatencyMs) setenv("PULSE_LATENCY_MSEC", streamLatencyMs, 1);
  if (throughAlsa) {
    const std::string config = kl::live::alsaThroughServerConfig(server);
    if (config.empty()) {
      std::printf("cannot measure: ALSA's PulseAudio plugin is not installed\n");
      kl::live::stopLoad(load);
      kl::live::stopRecording(recorder);
      kl::live::removePrivateServer(server);
      return;
    }
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    setenv("KEYLARK_AUDIO", "alsa", 1);
  }
  kl::OpenSound();
  unsetenv("PULSE_LATENCY_MSEC");
  unsetenv("KEYLARK_AUDIO");
  unsetenv("ALSA_CONFIG_PATH");
  kl::SetVoiceAccent(1, tempo, 255, 1, 200);
  const kl::platform::AudioFormat format = kl::soundFormat();
  kl::platform::resetAudioLeastHeld();

  std::vector<std::int64_t> returnedUs(text.size()), clockHeardUs(text.size()), shownUs(text.size(), -1);
  const double serverCpu0 = kl::live::serverCpuSeconds(server);
  const double recorderCpu0 = kl::live::recorderCpuSeconds(recorder);
  const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID), mainCpu0 = seconds(CLOCK_THREAD_CPUTIME_ID);
  const std::int64_t wall0 = kl::platform::monotonicUs();
  for (size_t c = 0; c < text.size(); ++c) {
    kl::settings.currentChar = std::string(1, text[c]);
    kl::CWCODE();
    returnedUs[c] = kl::platform::monotonicUs();
    clockHeardUs[c] = kl::lastMarkHeardAtUs().value_or(returnedUs[c]);
    // The display write, timed the way the playback driver times it.
    kl::showWhenHeard([&shownUs, c] { shownUs[c] = kl::platform::monotonicUs(); });
  }
  kl::waitForPendingShows();
  const std::optional<std::int64_t> endUs = kl::queueHeardAtUs();
  kl::waitUntil([] { return false; }, (endUs ? *endUs / 1000 : kl::platform::monotonicMs()) + 200);
  const double playS = static_cast<double>(kl::platform::monotonicUs() - wall0) / 1e6;
  // KEYLARK's own: the process less the bench's recorder thread.
  const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0 - (kl::live::recorderCpuSeconds(recorder) - recorderCpu0);
  const double mainCpu = seconds(CLOCK_THREAD_CPUTIME_ID) - mainCpu0;
  const double serverCpu = kl::live::serverCpuSeconds(server) - serverCpu0;
  const bool silent = kl::soundFormat().silent;
  const int latencyFrames = kl::soundFormat().latencyFrames;
  const double leastHeldMs = static_cast<double>(kl::platform::audioLeastHeldUs()) / 1000;
  const int underflows = kl::platform::audioServerUnderflows();
  const double loadAvg = kl::live::loadAverage();
  kl::CloseSound();
  kl::platform::stopAudioOutput();  // before its server goes, or it would report a lost device
  kl::live::stopLoad(load);
  kl::live::stopRecording(recorder);
  kl::live::removePrivateServer(server);

  const int rate = kl::live::kRecordRate;
  std::printf("\n== tempo %d (%.1f letters/min), %s%s%s%s ==\n", tempo, tempo * 5.0 / 7.0,
              loaded ? "every core but one busy" : "idle machine", streamLatencyMs ? ", stream latency (ms) " : "",
              streamLatencyMs ? streamLatencyMs : "", throughAlsa ? ", through ALSA" : "");
  std::printf("output: %s, %d Hz, fills of %d frames (%.1f ms), device latency %.1f ms as last measured\n",
              silent        ? "SILENT (device lost or missing: nothing was recorded)"
              : throughAlsa ? "ALSA device"
                            : "PulseAudio device",
              format.sampleRate, format.bufferFrames, format.bufferFrames * 1000.0 / format.sampleRate, latencyFrames * 1000.0 / rate);
  std::printf("device buffer %.1f ms; underrun margin (least held ahead of the speaker at a fill) %.1f ms; "
              "load average %.1f\n",
              format.aheadFrames * 1000.0 / rate, leastHeldMs, loadAvg);
  const kl::live::Keying keying = kl::live::measureKeying(recorder.samples, kToneHz, rate);
  const bool whole = kl::bench::reportMarksAndLength(keying, ideal, unit, rate, "");
  double idealSpan = 0;  // [units]
  for (size_t m = 0; m < ideal.marks.size(); ++m)
    idealSpan += ideal.marks[m] + (m + 1 < ideal.marks.size() ? ideal.gapsAfter[m] : 0);
  const double lengthPercent =
      keying.down.empty() ? 0 : ((keying.up.back() - keying.down.front()) / rate / (idealSpan * unit) - 1) * 100;
  if (!whole) {
    std::printf("RUN tempo=%d marks=%zu/%zu length=%+.4f%% margin=%.1fms underflows=%d load=%.1f DROPOUT\n", tempo,
                keying.down.size(), ideal.marks.size(), lengthPercent, leastHeldMs, underflows, loadAvg);
    return;
  }
  const size_t marks = keying.down.size();

  Stats markError, gapError, addedGap, lag, clockLag, clockError;
  int within20 = 0, characters = 0;
  for (size_t m = 0; m < marks; ++m) {
    markError.add(((keying.up[m] - keying.down[m]) / rate - ideal.marks[m] * unit) * 1000);
    if (m + 1 < marks) {
      const double gapMs = ((keying.down[m + 1] - keying.up[m]) / rate - ideal.gapsAfter[m] * unit) * 1000;
      gapError.add(gapMs);
      if (ideal.endsCharacter[m]) addedGap.add(gapMs);
    }
  }
  // The display: each character is shown when its display write is made; it
  // was heard when its last mark ended in the recording.
  for (size_t m = 0; m < marks; ++m)
    if (m + 1 == marks || ideal.characterOfMark[m] != ideal.characterOfMark[m + 1]) {
      const double heardUs = static_cast<double>(kl::live::playedAtUs(recorder, keying.up[m]));
      const size_t c = static_cast<size_t>(ideal.characterOfMark[m]);
      const double lagMs = (static_cast<double>(shownUs[c]) - heardUs) / 1000;
      lag.add(lagMs);
      ++characters;
      within20 += std::fabs(lagMs) <= 20;
      clockLag.add(static_cast<double>(shownUs[c] - clockHeardUs[c]) / 1000);
      clockError.add((static_cast<double>(clockHeardUs[c]) - heardUs) / 1000);
    }
  std::printf("marks: error %+.3f .. %+.3f ms (worst |%.3f| ms)\n", markError.min, markError.max, markError.maxAbs);
  std::printf("gaps:  error %+.3f .. %+.3f ms (worst |%.3f| ms)\n", gapError.min, gapError.max, gapError.maxAbs);
  std::printf("added gap between characters: mean %+.3f ms, max %+.3f ms\n", addedGap.mean(), addedGap.max);
  std::printf("display lag (shown - last mark ended in the recording): mean %+.1f ms, %+.1f .. %+.1f ms; "
              "%d of %d characters within 20 ms\n",
              lag.mean(), lag.min, lag.max, within20, characters);
  std::printf("  of which: shown - audio clock's heard moment %+.1f .. %+.1f ms (mean %+.1f); "
              "audio clock - recording %+.1f .. %+.1f ms (mean %+.1f)\n",
              clockLag.min, clockLag.max, clockLag.mean(), clockError.min, clockError.max, clockError.mean());

  // Wall time against sound time, from the first character heard to the last.
  const size_t firstEnd = std::find(ideal.endsCharacter.begin(), ideal.endsCharacter.end(), true) - ideal.endsCharacter.begin();
  const double wallS = static_cast<double>(returnedUs.back() - returnedUs[static_cast<size_t>(ideal.characterOfMark[firstEnd])]) / 1e6;
  const double soundS = (keying.up.back() - keying.up[firstEnd]) / rate;
  const double differenceMs = (wallS - soundS) * 1000;
  std::printf("wall time %.6f s against sound time %.6f s (first character heard to last): %+.3f ms%s\n", wallS, soundS,
              differenceMs,
              std::fabs(differenceMs) > format.bufferFrames * 1000.0 / format.sampleRate ? "  <-- MORE THAN ONE FILL" : "");
  std::printf("RUN tempo=%d marks=%zu/%zu length=%+.4f%% mark=%.3fms gap=%.3fms added=%+.3f/%+.3fms lag=%+.1f..%+.1fms "
              "cpu=%.2f%% margin=%.1fms underflows=%d load=%.1f\n",
              tempo, marks, ideal.marks.size(), lengthPercent, markError.maxAbs, gapError.maxAbs, addedGap.mean(),
              addedGap.max, lag.min, lag.max, cpu / playS * 100, leastHeldMs, underflows, loadAvg);
  std::printf("CPU while playing (%.1f s): KEYLARK %.3f s = %.2f %% of a core (program thread %.3f s), sound server %.3f s = %.2f %%"
              " (the recording alone: %.2f %%)\n",
              playS, cpu, cpu / playS * 100, mainCpu, serverCpu, serverCpu / playS * 100, recordingServerShare * 100);
}

// Idle cost: one character, then 30 s of nothing, from the fifth second on.
void runIdle() {
  const std::string dir = kl::live::freshDir("keylark-bench");
  kl::live::PrivateServer server;
  std::string why;
  if (!kl::live::startPrivateServer(server, dir, why)) {
    std::printf("cannot measure: %s\n", why.c_str());
    return;
  }
  kl::live::awaitSinkSettled(server);
  kl::resetSoundService();
  kl::resetSettings();
  kl::OpenSound();
  kl::SetVoiceAccent(1, 140, 255, 1, 200);
  kl::settings.currentChar.assign(1, 'E');  // (GCC 12 warns falsely on "= literal" here)
  kl::CWCODE();
  kl::CloseSound();
  kl::waitUntil([] { return false; }, kl::platform::monotonicMs() + 5000);
  const int streamsAfter5s = kl::live::serverStreams(server);
  const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID), serverCpu0 = kl::live::serverCpuSeconds(server);
  kl::waitUntil([] { return false; }, kl::platform::monotonicMs() + 30000);
  const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  const double serverCpu = kl::live::serverCpuSeconds(server) - serverCpu0;
  const int streamsAfter35s = kl::live::serverStreams(server);
  kl::platform::stopAudioOutput();
  kl::live::removePrivateServer(server);
  std::printf("\n== idle: one character, then 30 s measured from the 5th second on ==\n");
  std::printf("streams on the server 5 s after the character: %d, after 35 s: %d\n", streamsAfter5s, streamsAfter35s);
  std::printf("CPU in 30 s: KEYLARK %.3f s, sound server %.3f s\n", cpu, serverCpu);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("KEYLARK_AUDIO");
  std::vector<int> tempos;
  bool idle = false;
  int runs = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "idle")
      idle = true;
    else if (arg == "external")
      loadFromOutside = true;
    else if (arg == "priority=normal")
      kl::platform::setAudioPriorityAsked(false);
    else if (arg.rfind("buffer=", 0) == 0)
      kl::platform::setAudioDeviceBufferFrames(std::atoi(argv[i] + 7));
    else if (arg.rfind("runs=", 0) == 0)
      runs = std::max(1, std::atoi(argv[i] + 5));
    else if (std::string(argv[i]) == "alsa")
      throughAlsa = true;
    else if (std::string(argv[i]).rfind("latency=", 0) == 0)
      streamLatencyMs = argv[i] + 8;
    else
      tempos.push_back(std::atoi(argv[i]));
  }
  if (tempos.empty() && !idle) tempos = {140, 253};
  kl::platform::startPlatform(argc, argv);
  if (idle) runIdle();
  for (int run = 0; run < runs; ++run)
    for (int tempo : tempos)
      for (bool loaded : {false, true}) {
        if (loaded && loadFromOutside) continue;
        runOnce(tempo, loaded);
        std::fflush(stdout);
      }
  kl::platform::stopPlatform();
  return 0;
}
