// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs' news: posted by an input's thread, each one waking the
// program thread, taken in order, never more than a few kept.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/posix/key_input_news.h"
#include "seams/key_input.h"
#include "tests/platform/wake_count.h"

namespace kl::platform::posix {
namespace {

TEST(KeyInputNews, givenNewsFromTwoInputsThreadsWeShouldWakeForEachAndGiveThemInOrder) {
  clearKeyInputNews();
  const int wakesBefore = testing::wakesPosted.load();
  std::thread([] { postKeyInputNews("The MIDI port went away"); }).join();
  std::thread([] { postKeyInputNews("The serial port went away"); }).join();
  EXPECT_EQ(testing::wakesPosted.load() - wakesBefore, 2);
  EXPECT_EQ(takeKeyInputNews(), "The MIDI port went away");
  EXPECT_EQ(takeKeyInputNews(), "The serial port went away");
  EXPECT_EQ(takeKeyInputNews(), std::nullopt);
}

TEST(KeyInputNews, givenMoreNewsThanIsKeptWeShouldDropTheOldest) {
  clearKeyInputNews();
  for (int i = 0; i < kMostKeyInputNews + 2; ++i) postKeyInputNews(std::to_string(i));
  EXPECT_EQ(takeKeyInputNews(), "2");
  int left = 1;
  while (takeKeyInputNews()) ++left;
  EXPECT_EQ(left, kMostKeyInputNews);
}

}  // namespace
}  // namespace kl::platform::posix
