// SPDX-License-Identifier: GPL-3.0-or-later
// The sidetone's stream without a device (KEYLARK_AUDIO=silent, as every Qt
// test runs): the stand-in fills in real time while the source sounds,
// fills nothing while it is idle, and a key edge calls it again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "seams/clock.h"
#include "seams/key_input.h"
#include "seams/sidetone_output.h"

namespace kl::platform {
namespace {

struct Source {
  std::atomic<int> calls{0};
  std::atomic<bool> sounding{false};
  std::atomic<std::int64_t> nextFrame{0};
  std::atomic<bool> framesInOrder{true};
};

bool recordFill(float*, int frames, std::int64_t framePosition, void* user) {
  auto& source = *static_cast<Source*>(user);
  if (framePosition != source.nextFrame.load()) source.framesInOrder.store(false);
  source.nextFrame.store(framePosition + frames);
  source.calls.fetch_add(1);
  return source.sounding.load();
}

// Waits (2 s at most) until the source has been called `calls` times.
bool awaitCalls(const Source& source, int calls) {
  const std::int64_t untilMs = monotonicMs() + 2000;
  while (source.calls.load() < calls && monotonicMs() < untilMs)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return source.calls.load() >= calls;
}

class SidetoneOutputTest : public ::testing::Test {
 protected:
  void TearDown() override { stopSidetoneOutput(); }
  Source source;
};

TEST_F(SidetoneOutputTest, GivenNoDeviceWeShouldRunTheStandInAndSayItIsSilent) {
  const AudioFormat format = startSidetoneOutput(recordFill, &source);
  EXPECT_TRUE(format.silent);
  EXPECT_EQ(format.sampleRate, 48000);
  EXPECT_TRUE(sidetoneOutputRunning());
  stopSidetoneOutput();
  EXPECT_FALSE(sidetoneOutputRunning());
}

TEST_F(SidetoneOutputTest, GivenAnIdleSourceWeShouldFillNothingUntilTheNextKeyEdge) {
  source.sounding.store(true);
  startSidetoneOutput(recordFill, &source);
  ASSERT_TRUE(awaitCalls(source, 3));
  EXPECT_TRUE(sidetoneClock().known);

  // Idle: the call that said so is the last one.
  source.sounding.store(false);
  const int before = source.calls.load();
  ASSERT_TRUE(awaitCalls(source, before + 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int idleCalls = source.calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(source.calls.load(), idleCalls);
  EXPECT_FALSE(sidetoneClock().known);

  // A key edge wakes it, and the frames count on without a jump.
  source.sounding.store(true);
  handKeyEdge({KeyContact::Straight, true, monotonicUs(), KeySource::Keyboard});
  EXPECT_TRUE(awaitCalls(source, idleCalls + 2));
  EXPECT_TRUE(source.framesInOrder.load());
}

TEST_F(SidetoneOutputTest, GivenASecondStartWeShouldKeepTheFirstSource) {
  Source other;
  source.sounding.store(true);
  startSidetoneOutput(recordFill, &source);
  startSidetoneOutput(recordFill, &other);
  ASSERT_TRUE(awaitCalls(source, 3));
  EXPECT_EQ(other.calls.load(), 0);
}

}  // namespace
}  // namespace kl::platform
