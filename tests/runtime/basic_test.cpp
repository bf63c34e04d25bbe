// SPDX-License-Identifier: GPL-3.0-or-later
// Number text, rounding and the leading number of a text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/basic.h"
#include "runtime/failure.h"

namespace kl {
namespace {

TEST(Basic, GivenNumbersWeShouldWriteTheirNumberText) {
  const std::pair<double, const char*> cases[] = {
      {0, " 0"}, {5, " 5"}, {100, " 100"}, {-3, "-3"}, {10548, " 10548"}, {2.5, " 2.5"}, {-0.5, "-0.5"}};
  for (auto [value, text] : cases) EXPECT_EQ(numberText(value), text) << value;
}

TEST(Basic, GivenHalvesWeShouldRoundAwayFromZero) {
  EXPECT_EQ(roundHalfAway(140.5), 141);
  EXPECT_EQ(roundHalfAway(-2.5), -3);
  EXPECT_EQ(roundHalfAway(31.5), 32);
  EXPECT_EQ(roundHalfAway(2.4999), 2);
  EXPECT_EQ(roundHalfAway(-0x1p63), std::numeric_limits<long long>::min());
  EXPECT_THROW(roundHalfAway(0x1p63), RunError);
  EXPECT_THROW(roundHalfAway(7777777777777777777777733.0), RunError);
  EXPECT_THROW(roundHalfAway(std::nan("")), RunError);
  EXPECT_EQ(toInt16(32767.4), 32767);
  EXPECT_THROW(toInt16(32767.5), RunError);
  EXPECT_THROW(toInt16(-40000), RunError);
}

TEST(Basic, GivenTextsWeShouldReadTheirLeadingNumber) {
  const std::pair<const char*, double> cases[] = {
      {"  100", 100}, {" 22.5", 22.5}, {"181.9x", 181.9}, {"abc", 0}, {"", 0}, {"-7", -7}, {" 1.2.3", 1.2}, {"150,40", 150}};
  for (auto [text, value] : cases) EXPECT_DOUBLE_EQ(leadingNumber(text), value) << text;
}

TEST(Basic, GivenASeedWeShouldReplayTheSameChoicesInRange) {
  seedRandom(7);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(randomChoice(10));
  seedRandom(7);
  for (int i = 0; i < 50; ++i) {
    const int choice = randomChoice(10);
    EXPECT_EQ(choice, first[static_cast<size_t>(i)]);
    EXPECT_GE(choice, 1);
    EXPECT_LE(choice, 10);
  }
}

}  // namespace
}  // namespace kl
