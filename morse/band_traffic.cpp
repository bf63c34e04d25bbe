// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the traffic is written: a CQ over and over.
#include "morse/band_traffic.h"

#include <cstdio>

namespace kl {

void trafficStart(Traffic& traffic, BandRandom& random) {
  traffic = Traffic{};
  std::snprintf(traffic.call, sizeof traffic.call, "K%d%c%c", randomBelow(random, 10), 'A' + randomBelow(random, 26),
                'A' + randomBelow(random, 26));
}

void trafficNext(Traffic& traffic, BandRandom& random, Over& over) {
  over = Over{};
  over.length = std::snprintf(over.text, sizeof over.text, "CQ CQ DE %s %s K", traffic.call, traffic.call);
  over.pauseS = randomUniform(random, 1.5, 6.0);
}

}  // namespace kl
