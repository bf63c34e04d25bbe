// SPDX-License-Identifier: GPL-3.0-or-later
// The sidetone on the fake output's virtual clock: the key's edges in, the
// rendered samples measured at half amplitude, the keyed marks handed back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <thread>
#include <atomic>
#include <vector>

#include "morse/sidetone.h"
#include "morse/synth.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_sidetone.h"
#include "runtime/runtime.h"
#include "shell/reset_for_tests.h"
#include "tests/morse/signal_analysis.h"

namespace kl::test {
namespace {

using platform::KeyContact;

constexpr int kRate = 48000;      // the fake sidetone output's rate [Hz]
constexpr int kFillFrames = 240;  // and its fill [frames]
constexpr int kHalfEdge = 120;    // the keyer runs half an edge ahead of the fill [frames]
constexpr double kPeak = 0.5;     // a mark's peak at volume 255

class SidetoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    fake::captureSidetone(true);
  }
  void TearDown() override { resetForTests(); }

  static SidetoneSetup setupOf(KeyerKind keyer, int lettersPerMinute = 100) {
    SidetoneSetup setup;
    setup.keyer = keyer;
    setup.lettersPerMinute = lettersPerMinute;
    return setup;
  }
  // Where the rendered marks cross half their peak [frames].
  static Crossings renderedMarks() {
    return crossingsOf(envelopeOf(fake::sidetoneSamples(), noteHz(33), kRate), kPeak / 2);
  }
  // Where a key-down or key-up that happened at `us` is heard to cross half
  // amplitude: the first fill at or after it takes it, half an edge on.
  static double heardAt(std::int64_t us) {
    constexpr std::int64_t kFillUs = std::int64_t{kFillFrames} * 1000000 / kRate;
    const std::int64_t fill = (us + kFillUs - 1) / kFillUs;
    return static_cast<double>(fill * kFillFrames + kHalfEdge);
  }
};

// Given a dit paddle held at 100 letters per minute, we should hear dits and
// gaps of exactly one unit (2880 frames) and be handed marks of 60 ms.
TEST_F(SidetoneTest, GivenAHeldDitPaddleWeShouldHearDitsAndGapsOfExactlyOneUnit) {
  startSidetone(setupOf(KeyerKind::IambicA));
  fake::keyEdgeAt(10000, KeyContact::Dit, true);
  fake::keyEdgeAt(1010000, KeyContact::Dit, false);
  fake::runSidetoneUntilUs(1300000);
  const Crossings heard = renderedMarks();
  ASSERT_EQ(heard.up.size(), 9u);  // the ninth was sounding when the paddle was let go
  ASSERT_EQ(heard.down.size(), 9u);
  EXPECT_NEAR(heard.up[0], heardAt(10000), 0.05);
  for (size_t k = 0; k < 9; ++k) {
    EXPECT_NEAR(heard.down[k] - heard.up[k], 2880, 0.05) << "dit " << k;
    if (k > 0) {
      EXPECT_NEAR(heard.up[k] - heard.down[k - 1], 2880, 0.05) << "gap before dit " << k;
    }
  }
  const std::vector<KeyedMark> marks = takeKeyedMarks();
  ASSERT_EQ(marks.size(), 9u);
  for (size_t k = 0; k < marks.size(); ++k) {
    EXPECT_TRUE(marks[k].automatic);
    EXPECT_EQ(marks[k].upUs - marks[k].downUs, 60000) << "dit " << k;
    if (k > 0) {
      EXPECT_EQ(marks[k].downUs - marks[k - 1].upUs, 60000) << "gap before dit " << k;
    }
  }
  // Heard through the output's clock: frame 0 at the start, its latency on.
  EXPECT_EQ(marks[0].downUs, (static_cast<std::int64_t>(heardAt(10000)) + 240) * 1000000 / kRate);
}

// Given an output whose clock says nothing by the time the marks are taken
// (gone idle, or stopped), we should hand the same times, by the fill's own.
TEST_F(SidetoneTest, GivenNoClockWhenTakenWeShouldHandTheSameTimes) {
  startSidetone(setupOf(KeyerKind::IambicA));
  fake::keyEdgeAt(10000, KeyContact::Dit, true);
  fake::keyEdgeAt(150000, KeyContact::Dit, false);  // during the second dit
  fake::runSidetoneUntilUs(300000);
  stopSidetone();
  const std::vector<KeyedMark> marks = takeKeyedMarks();
  ASSERT_EQ(marks.size(), 2u);
  const std::int64_t firstDownUs = (static_cast<std::int64_t>(heardAt(10000)) + 240) * 1000000 / kRate;
  EXPECT_EQ(marks[0].downUs, firstDownUs);
  EXPECT_EQ(marks[0].upUs, firstDownUs + 60000);
  EXPECT_EQ(marks[1].downUs, firstDownUs + 120000);
}

// Given a squeeze held for six seconds at 181 letters per minute, whose unit
// is 1591.16 frames, we should hear every element where the lengths before
// it put it, the last as exactly as the first.
TEST_F(SidetoneTest, GivenAHeldSqueezeAt181WeShouldStayExactOverManyElements) {
  startSidetone(setupOf(KeyerKind::IambicB, 181));
  fake::keyEdgeAt(10000, KeyContact::Dit, true);
  fake::keyEdgeAt(10000, KeyContact::Dah, true);
  fake::keyEdgeAt(6010000, KeyContact::Dit, false);
  fake::keyEdgeAt(6010000, KeyContact::Dah, false);
  fake::runSidetoneUntilUs(6500000);
  const double unit = 6.0 * kRate / 181;
  const Crossings heard = renderedMarks();
  ASSERT_GE(heard.up.size(), 60u);
  ASSERT_EQ(heard.up.size(), heard.down.size());
  double ideal = heard.up[0];
  EXPECT_NEAR(ideal, heardAt(10000), 0.05);
  for (size_t k = 0; k < heard.up.size(); ++k) {
    const double length = (k % 2 ? 3 : 1) * unit;  // dit, dah, dit, ...
    EXPECT_NEAR(heard.up[k], ideal, 0.05) << "element " << k;
    EXPECT_NEAR(heard.down[k], ideal + length, 0.05) << "element " << k;
    ideal += length + unit;
  }
  const std::vector<KeyedMark> marks = takeKeyedMarks();
  ASSERT_EQ(marks.size(), heard.up.size());
  for (size_t k = 0; k < marks.size(); ++k) {
    const double fromFirst = (heard.up[k] - heard.up[0]) * 1e6 / kRate;  // [us]
    EXPECT_NEAR(static_cast<double>(marks[k].downUs - marks[0].downUs), fromFirst, 1.0) << "element " << k;
  }
}

// A straight key's edges at odd moments, the marks they make, and the same
// edges handed late by an input thread kept busy.
struct Edge {
  std::int64_t atUs;
  bool down;
  std::int64_t lateUs;
};
// (One input hands its edges in order, however late.)
const std::vector<Edge> kStraightEdges = {{12345, true, 3000},    {97100, false, 17000}, {151000, true, 8000},
                                          {380777, false, 20000}, {402000, true, 1000},  {700001, false, 25000}};
const std::vector<KeyedMark> kStraightMarks = {{12345, 97100, false}, {151000, 380777, false}, {402000, 700001, false}};

void expectMarks(const std::vector<KeyedMark>& got, const std::vector<KeyedMark>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].downUs, expected[k].downUs) << "mark " << k;
    EXPECT_EQ(got[k].upUs, expected[k].upUs) << "mark " << k;
    EXPECT_EQ(got[k].automatic, expected[k].automatic) << "mark " << k;
  }
}

// Given a straight key, we should hear each edge on the fill after it and be
// handed its marks in the edges' own times, woken as each ends.
TEST_F(SidetoneTest, GivenAStraightKeyWeShouldHearItFollowItsEdges) {
  startSidetone(setupOf(KeyerKind::Straight));
  for (const Edge& e : kStraightEdges) fake::keyEdgeAt(e.atUs, KeyContact::Straight, e.down);
  fake::runSidetoneUntilUs(200000);
  EXPECT_TRUE(sidetoneKeyDown());
  EXPECT_EQ(sidetoneDownSinceUs(), 151000);
  std::vector<KeyedMark> marks = takeKeyedMarks();
  for (size_t k = 1; k < kStraightMarks.size(); ++k) {
    ASSERT_TRUE(waitUntil([&] {
      for (const KeyedMark& m : takeKeyedMarks()) marks.push_back(m);
      return marks.size() > k;
    }));
    EXPECT_LE(fake::nowUs() - kStraightMarks[k].upUs, 5000) << "woken a fill after mark " << k << " ended";
  }
  expectMarks(marks, kStraightMarks);
  EXPECT_FALSE(sidetoneKeyDown());
  fake::runSidetoneUntilUs(800000);
  const Crossings heard = renderedMarks();
  ASSERT_EQ(heard.up.size(), 3u);
  ASSERT_EQ(heard.down.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(heard.up[k], heardAt(kStraightEdges[2 * k].atUs), 0.05) << "mark " << k;
    EXPECT_NEAR(heard.down[k], heardAt(kStraightEdges[2 * k + 1].atUs), 0.05) << "mark " << k;
  }
}

// Given the same edges handed late, each by its own delay, we should be
// handed the very same marks: the edges' own times.
TEST_F(SidetoneTest, GivenEdgesHandedLateWeShouldHandTheSameMarksForAStraightKey) {
  startSidetone(setupOf(KeyerKind::Straight));
  for (const Edge& e : kStraightEdges) fake::keyEdgeAt(e.atUs, KeyContact::Straight, e.down, e.lateUs);
  fake::runSidetoneUntilUs(900000);
  expectMarks(takeKeyedMarks(), kStraightMarks);
  EXPECT_EQ(renderedMarks().up.size(), 3u);
}

// Given edges that come in one burst (an input thread that was kept off the
// core), we should hear them as far apart as they happened.
TEST_F(SidetoneTest, GivenABurstOfLateEdgesWeShouldHearTheirOwnSpacing) {
  startSidetone(setupOf(KeyerKind::Straight));
  fake::keyEdgeAt(100000, KeyContact::Straight, true, 80000);
  fake::keyEdgeAt(150000, KeyContact::Straight, false, 30000);
  fake::runSidetoneUntilUs(400000);
  const Crossings heard = renderedMarks();
  ASSERT_EQ(heard.up.size(), 1u);
  ASSERT_EQ(heard.down.size(), 1u);
  EXPECT_NEAR(heard.up[0], heardAt(180000), 0.05);
  EXPECT_NEAR(heard.down[0] - heard.up[0], 2400, 0.05);  // 50 ms
}

// Given marks keyed across many fills and silences, we should hear one sine
// running on: the same phase in every mark.
TEST_F(SidetoneTest, GivenSeveralMarksWeShouldHearThePhaseRunOn) {
  startSidetone(setupOf(KeyerKind::Straight));
  for (const Edge& e : kStraightEdges) fake::keyEdgeAt(e.atUs, KeyContact::Straight, e.down);
  fake::runSidetoneUntilUs(800000);
  const std::vector<float>& samples = fake::sidetoneSamples();
  const double omega = 2 * std::numbers::pi * noteHz(33) / kRate;
  const Crossings heard = renderedMarks();
  ASSERT_EQ(heard.up.size(), 3u);
  std::vector<double> phases;
  for (size_t k = 0; k < 3; ++k) {
    std::complex<double> sum = 0;
    for (auto i = static_cast<size_t>(heard.up[k] + 240); i < static_cast<size_t>(heard.down[k] - 240); ++i)
      sum += std::polar(static_cast<double>(samples[i]), -omega * static_cast<double>(i));
    phases.push_back(std::arg(sum));
  }
  EXPECT_NEAR(std::remainder(phases[1] - phases[0], 2 * std::numbers::pi), 0, 0.01);
  EXPECT_NEAR(std::remainder(phases[2] - phases[0], 2 * std::numbers::pi), 0, 0.01);
}

// Given edges handed from a thread of their own while the fills run, we
// should be handed every mark they make, in order, the fill never waiting.
TEST_F(SidetoneTest, GivenEdgesFromAnotherThreadWeShouldHandEveryMark) {
  startSidetone(setupOf(KeyerKind::Straight));
  fake::captureSidetone(false);
  constexpr int kMarks = 100;
  std::atomic<bool> handed{false};
  std::thread input([&handed] {
    for (int k = 0; k < 2 * kMarks; ++k)
      platform::handKeyEdge(
          {KeyContact::Straight, k % 2 == 0, 1000 + 10000 * std::int64_t{k}, platform::KeySource::Serial});
    handed = true;
  });
  // The fills run on until a second after the thread has handed its last
  // edge, however long it took to start.
  std::vector<KeyedMark> marks;
  std::int64_t until = INT64_MAX;
  for (std::int64_t us = 5000; marks.size() < kMarks && us < until; us += 5000) {
    if (handed && until == INT64_MAX) until = us + 1000000;
    fake::runSidetoneUntilUs(us);
    for (const KeyedMark& m : takeKeyedMarks()) marks.push_back(m);
  }
  input.join();
  ASSERT_EQ(marks.size(), static_cast<size_t>(kMarks));
  for (int k = 0; k < kMarks; ++k) {
    EXPECT_EQ(marks[static_cast<size_t>(k)].downUs, 1000 + 20000 * std::int64_t{k});
    EXPECT_EQ(marks[static_cast<size_t>(k)].upUs, 11000 + 20000 * std::int64_t{k});
  }
}

// Given a setup out of every range and a flood of edges with times all
// over, we should sound within full scale, lose nothing but the flood's
// excess, and fall silent once the key is up.
TEST_F(SidetoneTest, GivenAHostileSetupAndAFloodOfEdgesWeShouldStayWithinFullScale) {
  SidetoneSetup setup = setupOf(KeyerKind::IambicB, 0);
  setup.weight = std::nan("");
  setup.volume = 9999;
  setup.toneNote = 500;
  startSidetone(setup);
  fake::runSidetoneUntilUs(10000);
  for (int k = 0; k < 5000; ++k)
    platform::handKeyEdge({k % 3 == 0 ? KeyContact::Dit : KeyContact::Dah, k % 2 == 0,
                           (k * 7919 % 1000) * std::int64_t{1000000007}, platform::KeySource::Midi});
  platform::handKeyEdge({KeyContact::Dit, false, 0, platform::KeySource::Midi});
  platform::handKeyEdge({KeyContact::Dah, false, 0, platform::KeySource::Midi});
  fake::runSidetoneUntilUs(3000000);
  setup = setupOf(KeyerKind::Straight, 100000);
  startSidetone(setup);
  fake::keyEdgeAt(3100000, KeyContact::Straight, true);
  fake::keyEdgeAt(3100100, KeyContact::Straight, false);
  fake::runSidetoneUntilUs(20000000);
  const std::vector<float>& samples = fake::sidetoneSamples();
  ASSERT_FALSE(samples.empty());
  for (float v : samples) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0f);
  EXPECT_FALSE(sidetoneKeyDown());
  EXPECT_EQ(*std::max_element(samples.end() - 48000, samples.end()), 0.0f);
}

// Given the output's rule that a source saying it has nothing to play is
// not filled again until the next edge, we should say so only once nothing
// is to come: not in an element's gap, which times the next element.
TEST_F(SidetoneTest, GivenTheKeyUpWeShouldSayNothingIsToPlayOnlyOnceNothingIsToCome) {
  startSidetone(setupOf(KeyerKind::IambicA));
  fake::runSidetoneUntilUs(50000);
  EXPECT_FALSE(fake::sidetoneLastFillActive());
  fake::keyEdgeAt(100000, KeyContact::Dit, true);
  fake::keyEdgeAt(110000, KeyContact::Dit, false);
  fake::runSidetoneUntilUs(200000);  // in the dit's gap (its mark 100 to 160 ms, heard 2.5 ms later)
  EXPECT_TRUE(fake::sidetoneLastFillActive());
  fake::runSidetoneUntilUs(400000);
  EXPECT_FALSE(fake::sidetoneLastFillActive());
  EXPECT_EQ(takeKeyedMarks().size(), 1u);
}

// Given an output that stops filling while the source is quiet and fills
// again at the next edge, its frames counting on without the time between,
// we should still hand marks as far apart as they were heard, whether taken
// while it plays or once it is quiet again.
TEST_F(SidetoneTest, GivenAnOutputThatIdlesWhenQuietWeShouldTimeTheMarksAcrossTheSilence) {
  fake::sidetoneIdlesWhenQuiet(true);
  startSidetone(setupOf(KeyerKind::IambicA));
  fake::keyEdgeAt(100000, KeyContact::Dit, true);
  fake::keyEdgeAt(110000, KeyContact::Dit, false);
  fake::keyEdgeAt(1000000, KeyContact::Dah, true);
  fake::keyEdgeAt(1010000, KeyContact::Dah, false);
  fake::runSidetoneUntilUs(400000);
  const int fillsBeforeSilence = fake::sidetoneFills();
  std::vector<KeyedMark> marks = takeKeyedMarks();  // taken while quiet: the clock says nothing
  fake::runSidetoneUntilUs(990000);
  EXPECT_EQ(fake::sidetoneFills(), fillsBeforeSilence);  // nothing filled while quiet
  fake::runSidetoneUntilUs(1200000);  // the dah heard from 1007.5 to 1187.5 ms, its gap still playing
  EXPECT_TRUE(fake::sidetoneLastFillActive());
  for (const KeyedMark& m : takeKeyedMarks()) marks.push_back(m);  // taken while it plays
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].upUs - marks[0].downUs, 60000);
  EXPECT_EQ(marks[1].upUs - marks[1].downUs, 180000);
  EXPECT_EQ(marks[1].downUs - marks[0].downUs, 900000);  // both heard half an edge and the latency after their edge
  EXPECT_EQ(marks[0].downUs, 100000 + (kHalfEdge + 240) * 1000000 / kRate);
}

// Given a second start with another keyer, we should key the next edge with it.
TEST_F(SidetoneTest, GivenASecondStartWeShouldKeyTheNextEdgeWithTheNewSetup) {
  startSidetone(setupOf(KeyerKind::Straight));
  fake::keyEdgeAt(10000, KeyContact::Straight, true);
  fake::keyEdgeAt(100000, KeyContact::Straight, false);
  fake::runSidetoneUntilUs(150000);
  startSidetone(setupOf(KeyerKind::IambicA, 100));
  fake::keyEdgeAt(200000, KeyContact::Dit, true);
  fake::keyEdgeAt(230000, KeyContact::Dit, false);
  fake::runSidetoneUntilUs(500000);
  const std::vector<KeyedMark> marks = takeKeyedMarks();
  ASSERT_EQ(marks.size(), 2u);
  expectMarks({marks[0]}, {{10000, 100000, false}});
  EXPECT_TRUE(marks[1].automatic);
  EXPECT_EQ(marks[1].upUs - marks[1].downUs, 60000);
  stopSidetone();
  EXPECT_FALSE(sidetoneRunning());
}

}  // namespace
}  // namespace kl::test
