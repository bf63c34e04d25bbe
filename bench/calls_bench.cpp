// SPDX-License-Identifier: GPL-3.0-or-later
// What a call costs: the first call of a program (the prefix table read
// then), a call drawn, and a call judged by the table; over runs of the
// speed test's 50 calls and of 1000 (the draw keeps every call it gave).
//
//   keylark_bench_calls [draws]   (default 2000 draws of each size and language)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "lessons/callsigns.h"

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
  kl::CallsignDraw first(1, 1);
  const std::string call = first.next();
  std::printf("first call of the program (the table read): %.1f us\n", nowUs() - before);
  for (int language : {1, 2}) {
    for (int run : {50, 1000}) {
      std::vector<double> drawn, judged;
      for (int d = 0; d < draws; ++d) {
        kl::CallsignDraw calls(language, static_cast<std::uint64_t>(d));
        for (int i = 0; i < run; ++i) {
          const double start = nowUs();
          const std::string next = calls.next();
          const double mid = nowUs();
          const bool well = kl::wellFormedCall(next, language);
          judged.push_back(nowUs() - mid);
          drawn.push_back(mid - start);
          if (!well) std::printf("not well formed: %s\n", next.c_str());
        }
      }
      std::printf("language %d, runs of %4d: a call drawn median %.2f us, 99.9 %% %.2f us, worst %.1f us; "
                  "judged median %.2f us, worst %.1f us\n",
                  language, run, percentile(drawn, 0.5), percentile(drawn, 0.999), percentile(drawn, 1),
                  percentile(judged, 0.5), percentile(judged, 1));
    }
  }
  return 0;
}
