// SPDX-License-Identifier: GPL-3.0-or-later
// Random letter groups: lengths, spacing, the mix of classes and the rarity
// of repeats as properties over many builds, and the exact draw order.
#include <regex>
#include <set>

#include "lessons/random_groups.h"
#include "morse/code_table.h"
#include "tests/lessons/lessons_fixture.h"

namespace kl::test {
namespace {

using RandomGroups = LessonsTest;

std::string build(std::int16_t mode) {
  lesson.lessonMode = mode;
  CWMAKE();
  return lesson.playText;
}

std::size_t distinct(const std::string& text) { return std::set<char>(text.begin(), text.end()).size(); }

TEST_F(RandomGroups, GivenTheStartUpSettingsWeShouldBuild199CapitalsWithASpaceAfterEveryFifth) {
  const std::regex groups("([A-Z]{5} ){39}[A-Z]{4}");
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(std::regex_match(build(2), groups)) << lesson.playText;
}

TEST_F(RandomGroups, GivenEachSpacingWeShouldBreakTheTextAccordingly) {
  settings.tempo = 70;  // 99 characters
  struct Case {
    float spacing;
    const char* pattern;
  };
  for (Case c : {Case{0, "[A-Z]{99}"}, Case{1, "([A-Z] ){99}"}, Case{3, "([A-Z]{3} ){33}"}, Case{9, "([A-Z]{9} ){11}"},
                 Case{10, "[A-Z ]+"}}) {
    SCOPED_TRACE(c.spacing);
    settings.spacing = c.spacing;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(std::regex_match(build(2), std::regex(c.pattern))) << lesson.playText;
  }
  // RANDOM: a blank after about three characters in ten.
  settings.spacing = 10;
  long characters = 0, blanks = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string text = build(2);
    blanks += std::count(text.begin(), text.end(), ' ');
    characters += static_cast<long>(text.size()) - std::count(text.begin(), text.end(), ' ');
  }
  EXPECT_EQ(characters, 200 * 99);
  EXPECT_NEAR(static_cast<double>(blanks) / characters, 0.3, 0.02);
}

TEST_F(RandomGroups, GivenWeights10And5And5WeShouldMixHalfLettersAndAQuarterEachOfDigitsAndSymbolsWithFewRepeats) {
  lesson.numbersRatio = 5;
  lesson.symbolsRatio = 5;
  settings.spacing = 0;
  long letters = 0, digits = 0, symbols = 0, pairs = 0, repeats = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string text = build(2);
    ASSERT_EQ(text.size(), 199u);
    for (std::size_t k = 0; k < text.size(); ++k) {
      const char c = text[k];
      if (c >= 'A' && c <= 'Z') ++letters;
      else if (c >= '0' && c <= '9') ++digits;
      else if (std::string(".,?/()+=").find(c) != std::string::npos) ++symbols;
      else ADD_FAILURE() << "unexpected character " << c;
      if (k > 0) {
        ++pairs;
        repeats += text[k] == text[k - 1];
      }
    }
  }
  const double all = letters + digits + symbols;
  EXPECT_NEAR(letters / all, 0.5, 0.02);
  EXPECT_NEAR(digits / all, 0.25, 0.02);
  EXPECT_NEAR(symbols / all, 0.25, 0.02);
  // By chance one pair in about 18 would repeat; the builder makes repeats
  // several times rarer.
  EXPECT_LT(static_cast<double>(repeats) / pairs, 1.0 / 18 / 4);
}

TEST_F(RandomGroups, GivenLearnLettersWeShouldTakeEachLetterOfTheLanguageOnceWithoutBlanks) {
  struct Case {
    int language;
    std::int16_t tempo;
    std::size_t length;
  };
  for (Case c : {Case{1, 140, 26}, Case{2, 140, 48}, Case{2, 34, 48}, Case{2, 20, 28}}) {
    SCOPED_TRACE(testing::Message() << c.language << " " << c.tempo);
    settings.language = static_cast<std::int16_t>(c.language);
    settings.tempo = c.tempo;
    for (int i = 0; i < 50; ++i) {
      const std::string text = build(3);
      ASSERT_EQ(text.size(), c.length);
      EXPECT_EQ(distinct(text), c.length);
      EXPECT_EQ(text.find(' '), std::string::npos);
      if (c.length == 48) {
        const std::string& kana = sentenceStore.slots[100];
        EXPECT_EQ(std::set<char>(text.begin(), text.end()), std::set<char>(kana.begin(), kana.end()));
      }
    }
  }
}

TEST_F(RandomGroups, GivenLearnLettersWithTheLettersWeightZeroWeShouldEndOnceEveryOtherCharacterHasBeenUsed) {
  struct Case {
    int language;
    std::int16_t numbers, symbols;
    std::size_t length;
  };
  for (Case c : {Case{1, 10, 0, 10}, Case{1, 3, 7, 18}, Case{2, 5, 5, 14}}) {  // JAPANESE: the four signs that sound
    SCOPED_TRACE(testing::Message() << c.language << " " << c.numbers << " " << c.symbols);
    settings.language = static_cast<std::int16_t>(c.language);
    lesson.lettersRatio = 0;
    lesson.numbersRatio = c.numbers;
    lesson.symbolsRatio = c.symbols;
    const std::string text = build(3);
    EXPECT_EQ(text.size(), c.length);
    EXPECT_EQ(distinct(text), c.length);
  }
}

TEST_F(RandomGroups, GivenAnswerByTypingWeShouldTakeAtMost50CharactersAndNoBlanksWhateverTheSpacing) {
  for (float spacing : {0.f, 1.f, 5.f, 10.f}) {
    settings.spacing = spacing;
    EXPECT_TRUE(std::regex_match(build(5), std::regex("[A-Z]{50}"))) << lesson.playText;
  }
  settings.tempo = 35;  // fewer than 50 at a low tempo
  EXPECT_EQ(build(5).size(), 49u);
}

TEST_F(RandomGroups, GivenTheCramAndTotalLessonsWeShouldBuildFromTheLettersTheyLeftInThePlayText) {
  for (std::int16_t mode : {6, 7}) {
    lesson.playText = "KM";
    const std::string text = build(mode);
    EXPECT_TRUE(std::regex_match(text, std::regex("([KM]{5} ){39}[KM]{4}"))) << text;
  }
  lesson.playText.clear();
  EXPECT_EQ(build(6), "") << "no letters, nothing to build from";
}

TEST_F(RandomGroups, GivenSymbolsOnWeShouldNeverDrawACharacterWithoutAMorseCode) {
  // "｡" is in the Japanese symbol pool and "-" may be crammed, but neither sounds.
  const struct {
    int language;
    const char* lessonLetters;  // UTF-8, for modes 6 and 7
    const char* signs;          // the signs that should still be drawn
  } cases[] = {{1, "KM-", ".,?/()+="}, {2, "ｱ｡ｲ", "､｣()"}};
  lesson.numbersRatio = 3;
  lesson.symbolsRatio = 10;
  for (const auto& c : cases) {
    settings.language = static_cast<std::int16_t>(c.language);
    std::set<char> drawn;
    for (std::int16_t mode : {2, 3, 5, 6, 7}) {
      for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        seedRandom(seed);
        lesson.playText = cp932FromUtf8(c.lessonLetters);
        const std::string text = build(mode);
        ASSERT_FALSE(text.empty());
        for (char k : text) {
          drawn.insert(k);
          if (k == ' ') continue;
          ASSERT_NE(findRow(std::string(1, k), c.language), nullptr) << c.language << " mode " << mode << ": " << text;
        }
      }
    }
    for (char sign : cp932FromUtf8(c.signs)) EXPECT_EQ(drawn.count(sign), 1u) << c.language << " " << sign;
  }
}

TEST_F(RandomGroups, GivenTheWeights000WeShouldSetTheLettersWeightTo10AndTheNextPassShouldShowIt) {
  fake::menuAt(0, "lex0");
  fake::menuAt(10, "LRDM");
  fake::at(20, [] {
    EXPECT_EQ(fake::control("Text5").text, " 0");
    EXPECT_FALSE(fake::control("Check1").checked);
  });
  fake::clickAt(30, "Button1");
  runMainLoopUntil(600000);
  EXPECT_EQ(lesson.lettersRatio, 10);
  EXPECT_EQ(fake::control("Text5").text, " 10");
  EXPECT_TRUE(fake::control("Check1").checked);
  EXPECT_EQ(lesson.playText.size(), 238u);
}

TEST_F(RandomGroups, GivenTheRatioCommandsWeShouldSetOneWeightEach) {
  for (int n = 0; n <= 10; ++n) {
    for (const char* prefix : {"LEX", "NUX", "SYX"}) {
      resetLessonState();
      fake::menu(std::string(prefix) + std::to_string(n));
      ASSERT_TRUE(runQueuedCommand());
      const std::int16_t expected[] = {static_cast<std::int16_t>(prefix[0] == 'L' ? n : 10),
                                       static_cast<std::int16_t>(prefix[0] == 'N' ? n : 0),
                                       static_cast<std::int16_t>(prefix[0] == 'S' ? n : 0)};
      EXPECT_EQ(lesson.lettersRatio, expected[0]) << prefix << n;
      EXPECT_EQ(lesson.numbersRatio, expected[1]) << prefix << n;
      EXPECT_EQ(lesson.symbolsRatio, expected[2]) << prefix << n;
    }
  }
}

TEST_F(RandomGroups, GivenAScriptedSequenceWeShouldDrawInTheOrderOfTheBuildAndCarryTheLastPicks) {
  settings.tempo = 2;  // two characters
  settings.spacing = 10;
  lesson.lettersRatio = 5;
  lesson.numbersRatio = 5;
  scriptRandom({
      // letter, digit, symbol; repeat check; class; same-character check; blank
      0.0, 0.0, 0.0, 0.9, 0.0, 0.0, 0.7,  // A, and a blank (7 > 6)
      0.0, 0.15, 0.0, 0.0,                // letter 1 again: thrown away (0 < 8)
      0.0, 0.15, 0.5, 0.9, 0.0, 0.1,      // A after A: thrown away (1 < 8)
      0.04, 0.15, 0.5, 0.5, 0.55, 0.3, 0.6,  // the class draw picks the digit 1; no blank
  });
  EXPECT_EQ(build(2), "A 1");
  EXPECT_EQ(scriptedRandomLeft(), 0u);
  EXPECT_EQ(randomGroups.lastLetterPick, 1) << "the B of the last attempt was not taken: its digit was";
  EXPECT_EQ(randomGroups.lastNumberPick, 2);
  EXPECT_EQ(randomGroups.lastSymbolPick, 0);
  // The next build starts from those picks: letter 1 again is thrown away.
  settings.tempo = 1;
  scriptRandom({0.0, 0.5, 0.0, 0.0, /* again: */ 0.5, 0.0, 0.0, 0.9, 0.0, 0.9, 0.0});
  EXPECT_EQ(build(2), "N");
  EXPECT_EQ(scriptedRandomLeft(), 0u);
}

TEST_F(RandomGroups, GivenTheSpeedTestWeShouldBuildNothing) {
  lesson.playText = "KEEP";
  EXPECT_EQ(build(9), "KEEP");
}

}  // namespace
}  // namespace kl::test
