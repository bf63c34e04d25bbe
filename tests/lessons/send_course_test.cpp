// SPDX-License-Identifier: GPL-3.0-or-later
// The sending course's gate at its boundaries, its weights, and what a
// character sent as another says of the fist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lessons/send_course.h"

namespace kl::test {
namespace {

// `count` sends of A (".-"), the first `wrong` of them decoded as another,
// the dits alternating `dit` ± `swing` units.
std::vector<SentCharacter> sendsOfA(int count, int wrong, double swing = 0) {
  std::vector<SentCharacter> sends;
  for (int i = 0; i < count; ++i) {
    SentCharacter s;
    s.intended = 'A';
    s.right = i >= wrong;
    s.decoded = s.right ? "A" : "N";
    s.marksUnits = {i % 2 ? 1 + swing : 1 - swing, 3};
    s.gapsUnits = {1};
    sends.push_back(s);
  }
  return sends;
}

TEST(SendingGate, GivenTheLastSendsOfACharacterWeShouldCallItSendableOnlyAtTheGatesFigures) {
  const SendGateRule rule;  // 90 %, spreads under 25 %
  struct Case {
    const char* what;
    std::vector<SentCharacter> sends;
    bool sendable;
  } cases[] = {
      {"19 sends, all right: too few", sendsOfA(19, 0), false},
      {"20 sends, 2 wrong: 90 %", sendsOfA(20, 2), true},
      {"20 sends, 3 wrong: 85 %", sendsOfA(20, 3), false},
      {"older wrong sends no longer count", sendsOfA(40, 10), true},
      {"even dits at 24 % spread", sendsOfA(20, 0, 0.235), true},
      {"uneven dits at 26 % spread", sendsOfA(20, 0, 0.255), false},
  };
  for (const Case& c : cases) EXPECT_EQ(sendFigures(c.sends, rule).sendable, c.sendable) << c.what;
  EXPECT_EQ(sendFigures(sendsOfA(40, 10), rule).sends, kSendsJudged);
}

TEST(SendingGate, GivenCharactersWeShouldAskTheWorstSentAndTheLeastSentMoreOften) {
  const SendGateRule rule;
  const double good = sendWeight(sendFigures(sendsOfA(20, 0), rule), rule);
  EXPECT_GT(sendWeight(sendFigures(sendsOfA(20, 6), rule), rule), good);
  EXPECT_GT(sendWeight(sendFigures(sendsOfA(20, 0, 0.3), rule), rule), good);
  EXPECT_GT(sendWeight(sendFigures(sendsOfA(5, 0), rule), rule), good);
  EXPECT_GT(sendWeight(SendFigures{}, rule), good);
}

TEST(SendingConfusions, GivenACharacterReadAsAnotherWeShouldSayWhatTheFistDid) {
  struct Case {
    const char* intended;
    const char* decoded;
    const char* cause;
  } cases[] = {
      {".--.", ".--", "dit gap swallowed"},  // P sent as W
      {"....", "-..", "dit gap swallowed"},  // H sent as D
      {".-", "..", "a dah too short"},       // A sent as I
      {"..", ".-", "a dit too long"},        // I sent as A
      {"-.-.", "-..", "a dah missing"},      // C sent as D
      {"-..", "-...", "an extra dit"},       // D sent as B
      {".-..", ". -..", "a character gap inside it"},
      {"-.-.", ".-.-", "the lengths of several elements"},
      {".-", ".-", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(confusionCause(c.intended, c.decoded), c.cause) << c.intended << " as " << c.decoded;
}

}  // namespace
}  // namespace kl::test
