// SPDX-License-Identifier: GPL-3.0-or-later
// The band on its own, without a sound server: what it costs and how it fades.
//
//   keylark_bench_band cpu     every condition on (noise at +6 dB, the
//                              500 Hz filter, 10 dB of fading every 8 s, 3
//                              other stations, 6 crashes a minute) at 48 kHz:
//                              10 minutes of audio mixed in 512-frame
//                              fills, five times; the CPU of each run as a
//                              share of one core (CPU time over audio time)
//   keylark_bench_band fading  the wanted tone's fading gain over an hour
//                              (8 kHz, seeds 1 to 3) at 10 dB every 8 s and
//                              20 dB every 4 s: the time it spends below
//                              each level, its deepest null, the mean time
//                              between its falls through its median
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "bench/bench_clock.h"
#include "morse/band.h"
#include "morse/conditions.h"

namespace {

using kl::bench::seconds;

constexpr double kToneHz = 698.4564628660078;  // note 33, the default tone

kl::Conditions everyCondition() {
  kl::Conditions on;
  on.noise = true;
  on.snrDb = 6;
  on.filterHz = 500;
  on.qsbDepthDb = 10;
  on.qsbPeriodS = 8;
  on.qrmStations = 3;
  on.qrnPerMinute = 6;
  return on;
}

int cpu() {
  constexpr int kRate = 48000, kFill = 512;
  constexpr double kAudioS = 600;
  std::vector<float> buffer(kFill);
  double worst = 0;
  for (int run = 1; run <= 5; ++run) {
    kl::Band band;
    kl::bandStart(band, everyCondition(), kRate, kToneHz, 0.5, 240, static_cast<std::uint64_t>(run));
    const double cycles = kToneHz / kRate;
    double phase = 0;
    const double start = seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (long frame = 0; frame < static_cast<long>(kAudioS * kRate); frame += kFill) {
      for (int i = 0; i < kFill; ++i) {  // the wanted tone, keyed half of the time
        const bool down = ((frame + i) / 4800) % 2 == 0;
        buffer[static_cast<std::size_t>(i)] = down ? static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * phase)) : 0.0f;
        phase += cycles;
        phase -= std::floor(phase);
      }
      kl::bandMix(band, buffer.data(), kFill);
    }
    const double share = (seconds(CLOCK_PROCESS_CPUTIME_ID) - start) / kAudioS * 100;
    worst = std::max(worst, share);
    std::printf("run %d: %.3f %% of a core\n", run, share);
  }
  std::printf("worst: %.3f %% of a core (the tone's own sine included)\n", worst);
  return 0;
}

void fadingOf(int depthDb, int periodS, std::uint64_t seed) {
  constexpr int kRate = 8000;
  constexpr double kHours = 1;
  kl::Conditions on;
  on.qsbDepthDb = depthDb;
  on.qsbPeriodS = periodS;
  kl::BandRandom random{seed};
  kl::BandFading fading;
  kl::fadingStart(fading, on, kRate, random);
  const auto frames = static_cast<long>(kHours * 3600 * kRate);
  std::vector<float> gainDb(static_cast<std::size_t>(frames / 80));  // every 10 ms
  double deepest = 0, highest = -999;
  for (long i = 0; i < frames; ++i) {
    const double g = 20 * std::log10(std::max(kl::fadingNext(fading, random), 1e-12));
    deepest = std::min(deepest, g), highest = std::max(highest, g);
    if (i % 80 == 0) gainDb[static_cast<std::size_t>(i / 80)] = static_cast<float>(g);
  }
  std::vector<float> sorted = gainDb;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double share) { return sorted[static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1))]; };
  const double median = at(0.5);
  int falls = 0;
  long first = -1, last = -1;
  bool above = gainDb[0] > median;
  for (std::size_t k = 1; k < gainDb.size(); ++k) {
    if (above && gainDb[k] < median) {
      above = false, ++falls;
      if (first < 0) first = static_cast<long>(k);
      last = static_cast<long>(k);
    } else if (!above && gainDb[k] > median) {
      above = true;
    }
  }
  const double period = falls > 1 ? static_cast<double>(last - first) / (falls - 1) * 0.01 : 0;
  std::printf("%2d dB every %2d s, seed %llu: peak %+.2f dB, 10 %% of the time above %+.2f, median %+.2f, 10 %% below %+.2f, "
              "1 %% below %+.2f, 0.1 %% below %+.2f, deepest %+.1f dB; a fall through the median every %.2f s\n",
              depthDb, periodS, static_cast<unsigned long long>(seed), highest, at(0.9), median, at(0.1), at(0.01),
              at(0.001), deepest, period);
}

int fadingStats() {
  for (const auto& [depth, period] : {std::pair{10, 8}, std::pair{20, 4}})
    for (std::uint64_t seed = 1; seed <= 3; ++seed) fadingOf(depth, period, seed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "cpu") == 0) return cpu();
  if (argc == 2 && std::strcmp(argv[1], "fading") == 0) return fadingStats();
  std::fprintf(stderr, "usage: keylark_bench_band cpu|fading\n");
  return 2;
}
