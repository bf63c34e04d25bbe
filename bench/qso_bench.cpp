// SPDX-License-Identifier: GPL-3.0-or-later
// What the air's words cost: the grammar read on the first QSO of a
// program, a whole QSO drawn in each language, and one over of the band's
// traffic (which the audio fill draws, so its worst case matters).
//
//   keylark_bench_qso [draws]   (default 2000 QSOs of each language, and
//                                a thousand times as many overs)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "lessons/qso_grammar.h"
#include "morse/band_traffic.h"

namespace {

double nowUs() { return kl::bench::seconds(CLOCK_MONOTONIC) * 1e6; }

double percentile(std::vector<double> us, double p) {
  std::sort(us.begin(), us.end());
  return us[static_cast<std::size_t>(p * static_cast<double>(us.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const int draws = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  const double before = nowUs();
  const kl::Qso first = kl::drawQso(1, 0);
  std::printf("first QSO of the program (both grammars read): %.0f us\n", nowUs() - before);
  std::size_t bytes = first.overs.size();
  for (int language : {1, 2}) {
    std::vector<double> us;
    for (int d = 0; d < draws; ++d) {
      const double start = nowUs();
      const kl::Qso qso = kl::drawQso(language, static_cast<std::uint64_t>(d));
      us.push_back(nowUs() - start);
      bytes += kl::qsoText(qso).size();
    }
    std::printf("language %d: a QSO drawn median %.0f us, 99.9 %% %.0f us, worst %.0f us\n", language,
                percentile(us, 0.5), percentile(us, 0.999), percentile(us, 1));
  }
  // Overs of the band's traffic, a station at a time, each timed alone; the
  // clock's own reading is in the figure, so it is an upper bound.
  std::vector<double> us;
  kl::BandRandom random{20270104};
  kl::Traffic traffic;
  for (int station = 0; station < draws; ++station) {
    kl::trafficStart(traffic, random);
    for (int i = 0; i < 1000; ++i) {
      kl::Over over;
      const double start = nowUs();
      kl::trafficNext(traffic, random, over);
      us.push_back(nowUs() - start);
      bytes += static_cast<std::size_t>(over.length);
    }
  }
  std::printf("an over of the traffic: median %.3f us, 99.9 %% %.3f us, worst %.1f us (%zu overs)\n",
              percentile(us, 0.5), percentile(us, 0.999), percentile(us, 1), us.size());
  std::printf("(%zu bytes drawn)\n", bytes);
  return 0;
}
