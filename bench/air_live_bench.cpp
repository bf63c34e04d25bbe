// SPDX-License-Identifier: GPL-3.0-or-later
// The pileup's air through the real sound service and audio output, into a
// private PulseAudio null sink, measured on the recording of its monitor.
//
//   keylark_bench_air_live decode [SEEDS]   4 callers at once after the CQ,
//                                           each read from the recording by
//                                           the robot listener
//   keylark_bench_air_live reject           the 250 Hz filter: a caller
//                                           400 Hz off against one at the
//                                           tone, in the recording
//   keylark_bench_air_live cpu [SECONDS]    6 callers calling on and on under
//                                           every condition: the CPU of this
//                                           process (less the recorder)
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "bench/air_pileup.h"
#include "bench/bench_clock.h"
#include "bench/live_audio.h"
#include "morse/conditions.h"
#include "seams/app.h"

namespace {

using namespace kl;
using namespace kl::bench;

struct Session {
  live::PrivateServer server;
  live::Recorder recorder;
  bool running = false;
};

bool startAir(Session& session, const Conditions& conditions, std::uint64_t seed) {
  std::string why;
  if (!live::startRecordedServer(session.server, session.recorder, why)) {
    std::printf("cannot measure: %s\n", why.c_str());
    return false;
  }
  live::awaitSinkSettled(session.server);
  resetSoundService();
  resetAir();
  setPlayConditions(conditions);
  OpenSound();
  airOpen(seed);
  session.running = true;
  return true;
}

// Stops it all; the recording is then in session.recorder.samples.
void stopAir(Session& session) {
  airClose();
  CloseSound();
  clearPlayConditions();
  platform::stopAudioOutput();
  live::stopRecording(session.recorder);
  live::removePrivateServer(session.server);
  session.running = false;
}

// The frame of the recording played at `us` [monotonicUs].
double frameAt(const live::Recorder& recorder, std::int64_t us) {
  return static_cast<double>(us - live::playedAtUs(recorder, 0)) * live::kRecordRate / 1e6;
}

void decode(int seeds) {
  Conditions noisy;
  noisy.noise = true;
  noisy.snrDb = 20;
  const std::pair<const char*, Conditions> cases[] = {{"clean", Conditions{}}, {"noise 20 dB", noisy}};
  for (const auto& [name, conditions] : cases) {
    int calls = 0, read = 0, found = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
      Session session;
      if (!startAir(session, conditions, static_cast<std::uint64_t>(seed))) return;
      const std::vector<PileupCaller> callers = pileupOf(4, static_cast<std::uint64_t>(seed));
      const PileupHeard heard = callPileup(callers);
      playUntilUs(heard.lastUs + 500000);
      const bool silent = soundFormat().silent;
      stopAir(session);
      if (silent) {
        std::printf("seed %d: the output played silently\n", seed);
        continue;
      }
      const std::vector<float>& samples = session.recorder.samples;
      const auto msOf = [&](std::int64_t us) {
        return static_cast<std::size_t>(std::max(frameAt(session.recorder, us), 0.0) * 1000 / live::kRecordRate);
      };
      for (const PileupCaller& caller : callers) {
        const std::string got =
            decodeEnvelope(narrowEnvelope(samples, kPileupToneHz + caller.setting.offsetHz, live::kRecordRate),
                           msOf(heard.cqEndUs) + 30, msOf(heard.lastUs) + 100);
        const std::string sent = caller.call + " " + caller.call;
        ++calls;
        read += got == sent;
        found += foundTwice(got, caller.call);
        if (got != sent)
          std::printf("  seed %d, %+.0f Hz: sent \"%s\", read \"%s\"\n", seed, caller.setting.offsetHz, sent.c_str(),
                      got.c_str());
      }
    }
    std::printf("%s, from the recording: of %d calls (4 callers at once, seeds 1 to %d) %d read exactly, %d found twice "
                "among the noise (load average %.1f)\n",
                name, calls, seeds, read, found, live::loadAverage());
    std::fflush(stdout);
  }
}

double callerLevelDb(const Conditions& conditions, double offsetHz) {
  Session session;
  if (!startAir(session, conditions, 3)) return 0;
  CallerSetting setting;
  setting.offsetHz = offsetHz;
  setting.speedLpm = 30;
  airSetCaller(0, setting);
  const std::int64_t startUs = platform::monotonicUs();
  const std::int64_t heard = airSend(0, "TTTTTTTT", 0.2).value_or(startUs + 8000000);
  playUntilUs(heard + 300000);
  stopAir(session);
  const std::vector<float>& samples = session.recorder.samples;
  const auto from = static_cast<std::size_t>(std::max(frameAt(session.recorder, startUs), 0.0));
  const auto to = std::min(samples.size(), static_cast<std::size_t>(frameAt(session.recorder, heard + 100000)));
  return from < to ? keyDownLevelDb(samples, from, to, kPileupToneHz + offsetHz, live::kRecordRate) : 0;
}

void reject() {
  Conditions narrow;
  narrow.filterHz = 250;
  const double centre = callerLevelDb(narrow, 0);
  std::printf("250 Hz filter, a caller at the tone: %.1f dBFS in the recording\n", centre);
  for (double offset : {-400.0, 400.0}) {
    const double level = callerLevelDb(narrow, offset);
    std::printf("  %+4.0f Hz off: %6.1f dBFS, %6.1f dB against the one at the tone\n", offset, level, level - centre);
  }
}

void cpu(double secondsLong) {
  Conditions every;
  every.noise = true;
  every.snrDb = 10;
  every.filterHz = 250;
  every.qsbDepthDb = 10;
  every.qsbPeriodS = 8;
  every.qrmStations = 3;
  every.qrnPerMinute = 6;
  for (int callerCount : {0, kMostCallers}) {
    Session session;
    if (!startAir(session, every, 11)) return;
    const std::vector<PileupCaller> callers = pileupOf(kMostCallers, 11);
    for (int k = 0; k < callerCount; ++k) airSetCaller(k, callers[static_cast<std::size_t>(k)].setting);
    std::mt19937_64 draw(5);
    const double recorderCpu0 = live::recorderCpuSeconds(session.recorder);
    const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const std::int64_t wall0 = platform::monotonicUs();
    const std::int64_t endUs = wall0 + static_cast<std::int64_t>(secondsLong * 1e6);
    while (platform::monotonicUs() < endUs) {
      for (int k = 0; k < callerCount; ++k)
        if (!airSending(k))
          airSend(k, callers[static_cast<std::size_t>(k)].call + " " + callers[static_cast<std::size_t>(k)].call,
                  std::uniform_real_distribution<double>(0.3, 1.5)(draw));
      playUntilUs(platform::monotonicUs() + 100000);
    }
    const double wall = static_cast<double>(platform::monotonicUs() - wall0) / 1e6;
    const double used =
        seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0 - (live::recorderCpuSeconds(session.recorder) - recorderCpu0);
    const bool silent = soundFormat().silent;
    stopAir(session);
    std::printf("every condition on, %d callers, %.0f s through the real output%s: %.2f %% of a core (load average "
                "%.1f)\n",
                callerCount, wall, silent ? " (SILENT)" : "", 100 * used / wall, live::loadAverage());
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("KEYLARK_AUDIO");
  const std::string what = argc > 1 ? argv[1] : "decode";
  platform::startPlatform(argc, argv);
  if (what == "decode") decode(argc > 2 ? std::atoi(argv[2]) : 5);
  else if (what == "reject") reject();
  else if (what == "cpu") cpu(argc > 2 ? std::atof(argv[2]) : 60);
  else std::fprintf(stderr, "usage: %s decode [SEEDS] | reject | cpu [SECONDS]\n", argv[0]);
  platform::stopPlatform();
  return 0;
}
