// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder of a key, on a model sender's fist: no speed is given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "morse/key_decoder.h"
#include "runtime/text.h"
#include "tests/support/fist_model.h"
#include "tests/support/read_errors.h"

namespace kl::test {
namespace {

constexpr std::int64_t kUnitAt100Us = 60000;  // one unit at 100 letters/min [us]

// The senders of the table: every speed, weight and spacing, drifting ±20 %.
struct Sender {
  double lettersPerMinute, dahDitRatio;
  bool stretched;  // the gaps as heard at half the speed
};
std::vector<Sender> tableOfSenders() {
  std::vector<Sender> senders;
  for (double lpm : {25.0, 50.0, 100.0, 150.0, 200.0})
    for (double ratio : {2.5, 3.0, 3.5})
      for (bool stretched : {false, true}) senders.push_back({lpm, ratio, stretched});
  return senders;
}

struct JitterCase {
  double jitterUnits;
  double mostWrongPercent;  // of the characters sent, over the whole table
};

class DecoderOnTheTable : public ::testing::TestWithParam<JitterCase> {};

TEST_P(DecoderOnTheTable, givenEverySenderOfTheTableWeShouldReadTheirTextsWithFewCharactersWrong) {
  std::size_t wrong = 0, sent = 0;
  for (const Sender& sender : tableOfSenders())
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
      Fist fist;
      fist.lettersPerMinute = sender.lettersPerMinute;
      fist.drift = 0.2;
      fist.dahDitRatio = sender.dahDitRatio;
      fist.jitterUnits = GetParam().jitterUnits;
      fist.effectiveLettersPerMinute = sender.stretched ? sender.lettersPerMinute / 2 : 0;
      fist.seed = seed * 1000 + static_cast<std::uint64_t>(sender.lettersPerMinute);
      const std::string text = shuffledWords(englishSample(), 60, fist.seed);
      const std::size_t edits = editDistance(text, readBack(text, 1, fist));
      EXPECT_LE(edits, text.size() / 10) << "one sender is read badly: " << sender.lettersPerMinute
                                         << " letters/min, dah " << sender.dahDitRatio << ", seed " << seed;
      wrong += edits;
      sent += text.size();
    }
  EXPECT_LE(100.0 * static_cast<double>(wrong) / static_cast<double>(sent), GetParam().mostWrongPercent)
      << wrong << " of " << sent;
}

INSTANTIATE_TEST_SUITE_P(Jitter, DecoderOnTheTable,
                         ::testing::Values(JitterCase{0.1, 0.5}, JitterCase{0.2, 0.5}, JitterCase{0.3, 3.0}),
                         [](const auto& info) { return "sigma" + std::to_string(std::lround(info.param.jitterUnits * 100)); });

TEST(KeyDecoder, givenAJumpFrom75To150LettersPerMinuteWeShouldReadRightAgainWithinThreeCharacters) {
  // (At σ 30 % an ordinary misread near the jump can count too: the bench
  // reports that.)
  for (double jitter : {0.1, 0.2})
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
      const std::string text = shuffledWords(englishSample(), 40, seed);
      Fist fist;
      fist.lettersPerMinute = 75;
      fist.jumpLettersPerMinute = 150;
      fist.jumpAt = text.find(' ', text.size() / 2) + 1;  // the first letter of a word
      fist.jitterUnits = jitter;
      fist.seed = seed;
      EXPECT_LE(bytesUntilRightAgain(text, readBack(text, 1, fist), fist.jumpAt), 3u)
          << "sigma " << jitter << ", seed " << seed;
    }
}

TEST(KeyDecoder, givenWabunWeShouldReadKanaSoundMarksDigitsAndSigns) {
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    const std::string text = shuffledWords(japaneseSample(), 80, seed);
    Fist fist;
    fist.lettersPerMinute = 80;
    fist.drift = 0.2;
    fist.jitterUnits = 0.2;
    fist.seed = seed;
    EXPECT_EQ(readBack(text, 2, fist), text) << "seed " << seed;
  }
  // The same patterns are other characters in English, and Wabun's own
  // brackets are not the English ones.
  const std::vector<KeyedMark> wabun = keyText(sj("ﾊﾟﾝ (ﾔﾏ) 73"), 2, Fist{});
  KeyDecoder japanese(2), english(1);
  keyInto(japanese, wabun);
  keyInto(english, wabun);
  EXPECT_EQ(japanese.text(), sj("ﾊﾟﾝ (ﾔﾏ) 73 "));
  EXPECT_EQ(english.text(), "B" + std::string(kUnreadable) + "+ )WX" + kUnreadable + " 73 ");
}

// An ideal "PARIS PARIS" at 100 letters/min, then what the test keys.
class DecoderAfterParis : public ::testing::Test {
 protected:
  void SetUp() override {
    Fist fist;
    marks = keyText("PARIS PARIS", 1, fist);
  }
  std::int64_t nextWordUs() const { return marks.back().upUs + 7 * kUnitAt100Us; }
  std::vector<KeyedMark> marks;
};

TEST_F(DecoderAfterParis, givenAPatternOfNoCharacterWeShouldShowTheUnreadableSignNeverDropIt) {
  for (const auto& [language, pattern] : {std::pair{1, "........"}, std::pair{2, "..--.."}, std::pair{1, ".-.-.-.-"}}) {
    std::vector<KeyedMark> keyed = marks;
    for (const KeyedMark& m : keyPattern(pattern, kUnitAt100Us, nextWordUs())) keyed.push_back(m);
    KeyDecoder decoder(language);
    keyInto(decoder, keyed);
    const std::string paris = language == 1 ? "PARIS PARIS " : sj("ﾂｲﾅﾞﾗ ﾂｲﾅﾞﾗ ");
    EXPECT_EQ(decoder.text(), paris + kUnreadable + " ") << pattern;
    ASSERT_EQ(decoder.characters().size(), 14u);
    EXPECT_EQ(decoder.characters()[12].pattern, pattern);
    EXPECT_EQ(decoder.characters()[12].text, kUnreadable);
  }
  KeyDecoder english(1);
  std::vector<KeyedMark> keyed = marks;
  for (const KeyedMark& m : keyPattern("..--..", kUnitAt100Us, nextWordUs())) keyed.push_back(m);
  keyInto(english, keyed);
  EXPECT_EQ(english.text(), "PARIS PARIS ? ");
}

TEST_F(DecoderAfterParis, givenSilenceWeShouldCloseTheLastCharacterThenTheWordAtTheMomentsItNames) {
  KeyDecoder decoder(1);
  for (const KeyedMark& m : marks) {
    while (const auto at = decoder.nextDecisionUs()) {
      if (*at > m.downUs) break;
      decoder.silence(*at);
    }
    decoder.mark(m.downUs, m.upUs);
  }
  const std::int64_t upUs = marks.back().upUs;
  EXPECT_EQ(decoder.text(), "PARIS PARI");
  EXPECT_EQ(decoder.openPattern(), "...");

  // The character closes two units after the key-up, halfway from the gap
  // inside it to the gap between characters; not a microsecond before.
  const auto characterAt = decoder.nextDecisionUs();
  ASSERT_TRUE(characterAt.has_value());
  EXPECT_NEAR(static_cast<double>(*characterAt - upUs), 2.0 * kUnitAt100Us, 0.05 * kUnitAt100Us);
  decoder.silence(*characterAt - 1);
  EXPECT_EQ(decoder.text(), "PARIS PARI");
  decoder.silence(*characterAt);
  EXPECT_EQ(decoder.text(), "PARIS PARIS");
  EXPECT_EQ(decoder.openPattern(), "");
  EXPECT_EQ(decoder.characters().back().gapAfterUs, 0);  // the key has not come down again

  // The word closes halfway from the character gap (3 units) to the word gap (7).
  const auto wordAt = decoder.nextDecisionUs();
  ASSERT_TRUE(wordAt.has_value());
  EXPECT_NEAR(static_cast<double>(*wordAt - upUs), 5.0 * kUnitAt100Us, 0.1 * kUnitAt100Us);
  decoder.silence(*wordAt - 1);
  EXPECT_EQ(decoder.text(), "PARIS PARIS");
  decoder.silence(*wordAt);
  EXPECT_EQ(decoder.text(), "PARIS PARIS ");
  EXPECT_FALSE(decoder.nextDecisionUs().has_value());

  // The key down again: the gap after the last character and the word gap is known.
  decoder.mark(upUs + 7 * kUnitAt100Us, upUs + 8 * kUnitAt100Us);
  const auto& characters = decoder.characters();
  ASSERT_EQ(characters.size(), 12u);
  EXPECT_EQ(characters[10].text, "S");
  EXPECT_EQ(characters[10].gapAfterUs, 7 * kUnitAt100Us);
  EXPECT_EQ(characters[11].text, " ");
  EXPECT_EQ(characters[11].gapAfterUs, 7 * kUnitAt100Us);
  EXPECT_EQ(decoder.openPattern(), ".");
  EXPECT_NEAR(decoder.lettersPerMinute(), 100, 2);
}

// The characters' marks and gaps end to end: every key-down and key-up again.
std::vector<KeyedMark> marksOf(const KeyDecoder& decoder) {
  std::vector<KeyedMark> again;
  std::int64_t gapAfterUs = 0;
  std::string text;
  for (const DecodedCharacter& c : decoder.characters()) {
    text += c.text;
    if (c.text == " ") continue;
    if (!again.empty()) {
      EXPECT_EQ(c.startUs, again.back().upUs + gapAfterUs);
    }
    EXPECT_EQ(c.gapUs.size() + 1, c.markUs.size());
    std::int64_t atUs = c.startUs;
    for (std::size_t i = 0; i < c.markUs.size(); ++i) {
      if (i > 0) atUs += c.gapUs.at(i - 1);
      again.push_back({atUs, atUs + c.markUs[i]});
      atUs += c.markUs[i];
    }
    gapAfterUs = c.gapAfterUs;
  }
  EXPECT_EQ(text, decoder.text());
  return again;
}

void expectSameMarks(const std::vector<KeyedMark>& again, const std::vector<KeyedMark>& marks) {
  ASSERT_EQ(again.size(), marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(again[i].downUs, marks[i].downUs) << i;
    EXPECT_EQ(again[i].upUs, marks[i].upUs) << i;
  }
}

TEST(KeyDecoder, givenJitteredKeyingAndAJumpWeShouldKeepEveryMarkAndGapExactly) {
  const std::string text = shuffledWords(englishSample(), 60, 5);
  Fist fist;
  fist.lettersPerMinute = 60;
  fist.jitterUnits = 0.2;
  fist.jumpAt = text.find(' ', text.size() / 2) + 1;  // the characters read again after it too
  fist.jumpLettersPerMinute = 130;
  fist.seed = 5;
  const std::vector<KeyedMark> marks = keyText(text, 1, fist);
  KeyDecoder decoder(1);
  keyInto(decoder, marks);
  ASSERT_EQ(decoder.text(), text + " ");
  expectSameMarks(marksOf(decoder), marks);
}

TEST(KeyDecoder, givenAnyKeyingAtAllWeShouldKeepEveryMarkAndGapAndTheTextOfItsCharacters) {
  // Marks and gaps from a microsecond to a minute, spread evenly over the log
  // of their length, a bounce of no length now and then.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> logLength(0, std::log(6e7));
  for (int run = 0; run < 20; ++run) {
    std::vector<KeyedMark> marks;
    std::int64_t atUs = 1000;
    for (int i = 0; i < 300; ++i) {
      const auto length = [&] { return random() % 17 == 0 ? 0 : std::llround(std::exp(logLength(random))); };
      const std::int64_t downUs = atUs + length();
      marks.push_back({downUs, downUs + length()});
      atUs = marks.back().upUs;
    }
    KeyDecoder decoder(1 + run % 2);
    keyInto(decoder, marks);
    expectSameMarks(marksOf(decoder), marks);
    EXPECT_FALSE(decoder.nextDecisionUs().has_value());
  }
}

TEST(KeyDecoder, givenASpeedWeShouldTellItFromTheUnitNotFromTheStretchedGaps) {
  KeyDecoder decoder(1);
  EXPECT_EQ(decoder.lettersPerMinute(), 0);
  Fist fist;
  fist.lettersPerMinute = 150;
  fist.jitterUnits = 0.1;
  fist.effectiveLettersPerMinute = 40;
  keyInto(decoder, keyText(shuffledWords(englishSample(), 20, 3), 1, fist));
  EXPECT_NEAR(decoder.lettersPerMinute(), 150, 6);
}

TEST(KeyDecoder, givenMarksOutOfOrderOrAResetWeShouldKeepNothingOfThem) {
  KeyDecoder decoder(1);
  keyInto(decoder, keyText("PARIS", 1, Fist{}));
  const std::string before = decoder.text();
  decoder.mark(1000, 500);  // up before down
  decoder.mark(0, 60000);   // before the last key-up
  EXPECT_EQ(decoder.text(), before);
  EXPECT_EQ(decoder.openPattern(), "");
  decoder.reset(2);
  EXPECT_EQ(decoder.text(), "");
  EXPECT_TRUE(decoder.characters().empty());
  EXPECT_FALSE(decoder.nextDecisionUs().has_value());
  EXPECT_EQ(decoder.lettersPerMinute(), 0);
  keyInto(decoder, keyText(sj("ﾊﾟﾝ"), 2, Fist{}));
  EXPECT_EQ(decoder.text(), sj("ﾊﾟﾝ "));
}

}  // namespace
}  // namespace kl::test
