// SPDX-License-Identifier: GPL-3.0-or-later
// The receive output's buffer over a play: deeper after each underflow the
// server reports, up to four times its own, never shallower within the play.
#include <gtest/gtest.h>

#include <vector>

#include "platform/posix/play_depth.h"

namespace kl::platform::posix {
namespace {

constexpr int kOwn = 3072;  // the output's own 64 ms [frames]

struct Step {
  int underflows;  // the server's count after a write
  bool deepened;
  int frames;
};

struct DepthCase {
  const char* what;
  int underflowsAtStart;
  std::vector<Step> steps;
};

const DepthCase kCases[] = {
    {"given no underflow we should keep the own buffer", 0, {{0, false, kOwn}, {0, false, kOwn}}},
    {"given one underflow we should double it once, and keep it after",
     0,
     {{1, true, 2 * kOwn}, {1, false, 2 * kOwn}, {1, false, 2 * kOwn}}},
    {"given underflows again we should double again, up to four times the own buffer",
     0,
     {{1, true, 2 * kOwn}, {2, true, 4 * kOwn}, {3, false, 4 * kOwn}, {4, false, 4 * kOwn}}},
    {"given several underflows told at once we should double once", 0, {{3, true, 2 * kOwn}, {3, false, 2 * kOwn}}},
    {"given a stream whose count was not 0 at the play's start we should count from there",
     5,
     {{5, false, kOwn}, {6, true, 2 * kOwn}}},
};

TEST(PlayDepth, GivenTheServersUnderflowsWeShouldDeepenForTheRestOfThePlay) {
  for (const DepthCase& c : kCases) {
    PlayDepth depth = startPlayDepth(kOwn, c.underflowsAtStart);
    EXPECT_EQ(depth.frames, kOwn) << c.what;
    int step = 0;
    for (const Step& s : c.steps) {
      EXPECT_EQ(deepenOnUnderflow(depth, kOwn, s.underflows), s.deepened) << c.what << ", step " << step;
      EXPECT_EQ(depth.frames, s.frames) << c.what << ", step " << step;
      ++step;
    }
  }
}

TEST(PlayDepth, GivenANewPlayWeShouldStartAgainFromTheOwnBuffer) {
  PlayDepth depth = startPlayDepth(kOwn, 0);
  deepenOnUnderflow(depth, kOwn, 1);
  depth = startPlayDepth(kOwn, 0);
  EXPECT_EQ(depth.frames, kOwn);
  EXPECT_TRUE(deepenOnUnderflow(depth, kOwn, 1));
}

}  // namespace
}  // namespace kl::platform::posix
