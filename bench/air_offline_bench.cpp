// SPDX-License-Identifier: GPL-3.0-or-later
// The pileup's air rendered offline: the real sound service, synthesizer,
// band and air on the fake platform's virtual clock at 48 kHz.
//
//   keylark_bench_air_offline decode [SEEDS]   4 callers at once, each read
//                                              by the robot listener, clean
//                                              and under noise and fading
//   keylark_bench_air_offline reject           the 250 Hz filter: a caller
//                                              400 Hz off against one at the
//                                              tone, in the render
//   keylark_bench_air_offline cpu [MINUTES]    6 callers calling on and on
//                                              under every condition: this
//                                              process's CPU per second of
//                                              sound, against the air with
//                                              no caller
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/air_pileup.h"
#include "bench/bench_clock.h"
#include "morse/band.h"
#include "morse/conditions.h"
#include "platform/fake/fake_platform.h"

namespace {

using namespace kl;
using namespace kl::bench;

constexpr int kRate = 48000;

void startAir(const Conditions& conditions, std::uint64_t seed, bool capture) {
  fake::reset();
  resetSoundService();
  resetAir();
  fake::setAudioFormat({kRate, 1024, 1024, false, 0});
  fake::captureAudio(capture);
  setPlayConditions(conditions);
  OpenSound();
  airOpen(seed);
}

void stopAir() {
  airClose();
  CloseSound();
  clearPlayConditions();
}

Conditions everyCondition() {
  Conditions c;
  c.noise = true;
  c.snrDb = 10;
  c.filterHz = 250;
  c.qsbDepthDb = 10;
  c.qsbPeriodS = 8;
  c.qrmStations = 3;
  c.qrnPerMinute = 6;
  return c;
}

void decode(int seeds) {
  struct Case {
    std::string name;
    Conditions conditions;
  };
  std::vector<Case> cases = {{"clean", Conditions{}}};
  for (int snr : {30, 20, 15, 10}) {
    Conditions c;
    c.noise = true;
    c.snrDb = snr;
    cases.push_back({"noise " + std::to_string(snr) + " dB", c});
  }
  Conditions fading;
  fading.noise = true;
  fading.snrDb = 20;
  fading.qsbDepthDb = 10;
  fading.qsbPeriodS = 8;
  cases.push_back({"noise 20 dB, fading 10 dB / 8 s", fading});
  Conditions crashes = fading;
  crashes.qrnPerMinute = 6;
  cases.push_back({"noise 20 dB, fading 10 dB / 8 s, static 6/min", crashes});
  Conditions narrow = crashes;
  narrow.qrmStations = 3;
  cases.push_back({"noise 20 dB, fading, static, 3 other stations", narrow});
  for (const Case& c : cases) {
    int calls = 0, read = 0, found = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
      startAir(c.conditions, static_cast<std::uint64_t>(seed), true);
      const std::vector<PileupCaller> callers = pileupOf(4, static_cast<std::uint64_t>(seed));
      const PileupHeard heardUs = callPileup(callers);
      playUntilUs(heardUs.lastUs + 300000);
      // The fake's clock is at frame 0 at its reset; the speaker a fill behind.
      const auto msOf = [](std::int64_t us) { return static_cast<std::size_t>(std::max<std::int64_t>(us / 1000 - 21, 0)); };
      for (const PileupCaller& caller : callers) {
        const std::string heard =
            decodeEnvelope(narrowEnvelope(fake::audioSamples(), kPileupToneHz + caller.setting.offsetHz, kRate),
                           msOf(heardUs.cqEndUs) + 30, msOf(heardUs.lastUs) + 100);
        const std::string sent = caller.call + " " + caller.call;
        ++calls;
        read += heard == sent;
        found += foundTwice(heard, caller.call);
        if (heard != sent)
          std::printf("  seed %d, %+.0f Hz, %d letters/min, %.1f dB: sent \"%s\", read \"%s\"\n", seed,
                      caller.setting.offsetHz, caller.setting.speedLpm, caller.setting.levelDb, sent.c_str(),
                      heard.c_str());
      }
      stopAir();
    }
    std::printf("%s: of %d calls (4 callers at once, seeds 1 to %d) %d read exactly, %d found twice among the noise\n",
                c.name.c_str(), calls, seeds, read, found);
    std::fflush(stdout);
  }
}

// One caller keying long dahs at `offsetHz` alone; its level in the render.
double callerLevelDb(const Conditions& conditions, double offsetHz) {
  startAir(conditions, 3, true);
  CallerSetting setting;
  setting.offsetHz = offsetHz;
  setting.speedLpm = 30;
  airSetCaller(0, setting);
  const std::int64_t heard = airSend(0, "TTTTTTTT", 0).value_or(0);
  playUntilUs(heard + 200000);
  const std::vector<float>& samples = fake::audioSamples();
  const double level = keyDownLevelDb(samples, 0, samples.size(), kPileupToneHz + offsetHz, kRate);
  stopAir();
  return level;
}

void reject() {
  Conditions narrow;
  narrow.filterHz = 250;
  const double centre = callerLevelDb(narrow, 0);
  Band band;
  bandStart(band, Conditions{.noise = true, .filterHz = 250}, kRate, kPileupToneHz, 0.5, 240, 1);
  std::printf("250 Hz filter, tone %.2f Hz, a caller at the tone: %.1f dBFS in the render\n", kPileupToneHz, centre);
  for (double offset : {-400.0, -300.0, -200.0, 200.0, 300.0, 400.0}) {
    const double level = callerLevelDb(narrow, offset);
    std::printf("  %+4.0f Hz off: %6.1f dBFS, %6.1f dB against the one at the tone (designed: %6.1f dB)\n", offset,
                level, level - centre, bandFilterGainDb(band, kPileupToneHz + offset));
  }
  std::printf("  beyond 400 Hz, as designed:");
  for (double offset : {450.0, 500.0, 600.0})
    std::printf(" %+.0f Hz %.1f dB, %+.0f Hz %.1f dB;", offset, bandFilterGainDb(band, kPileupToneHz + offset), -offset,
                bandFilterGainDb(band, kPileupToneHz - offset));
  std::printf("\n");
}

// Six callers calling for `minutes`, each again 0.3 to 1.5 s after its
// last call has been heard; the CPU this process used per second of sound.
double cpuShare(const Conditions& conditions, double minutes, int callerCount) {
  startAir(conditions, 11, false);
  const std::vector<PileupCaller> callers = pileupOf(kMostCallers, 11);
  for (int k = 0; k < callerCount; ++k) airSetCaller(k, callers[static_cast<std::size_t>(k)].setting);
  std::mt19937_64 draw(5);
  const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
  const std::int64_t endUs = fake::nowUs() + static_cast<std::int64_t>(minutes * 60e6);
  while (fake::nowUs() < endUs) {
    for (int k = 0; k < callerCount; ++k)
      if (!airSending(k))
        airSend(k, callers[static_cast<std::size_t>(k)].call + " " + callers[static_cast<std::size_t>(k)].call,
                std::uniform_real_distribution<double>(0.3, 1.5)(draw));
    playUntilUs(fake::nowUs() + 100000);
  }
  const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  stopAir();
  return cpu / (minutes * 60);
}

void cpu(double minutes) {
  const Conditions every = everyCondition();
  std::printf("every condition on (noise +10 dB, 250 Hz filter, fading 10 dB / 8 s, 3 other stations, static 6/min), "
              "%.0f min of sound at %d Hz:\n",
              minutes, kRate);
  std::printf("  the air open, no caller: %.2f %% of a core\n", 100 * cpuShare(every, minutes, 0));
  std::printf("  6 callers calling:       %.2f %% of a core\n", 100 * cpuShare(every, minutes, kMostCallers));
  std::printf("  6 callers, no condition: %.2f %% of a core\n", 100 * cpuShare(Conditions{}, minutes, kMostCallers));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "decode";
  if (what == "decode") decode(argc > 2 ? std::atoi(argv[2]) : 10);
  else if (what == "reject") reject();
  else if (what == "cpu") cpu(argc > 2 ? std::atof(argv[2]) : 10);
  else {
    std::fprintf(stderr, "usage: %s decode [SEEDS] | reject | cpu [MINUTES]\n", argv[0]);
    return 2;
  }
  return 0;
}
