// SPDX-License-Identifier: GPL-3.0-or-later
// 6: CRAM LESSON on the fake platform: the letters taken and refused, the
// drill made of them, the next set.
#include <gtest/gtest.h>

#include <set>

#include "tests/lessons/interactive_lesson_fixture.h"

namespace kl::test {
namespace {

using CramLesson = InteractiveLessonTest;

constexpr std::int64_t kAfterTheDrillMs = 10 * 60 * 1000;  // a drill at 100 letters/min lasts about 2 min
const std::string kPrompt = "Enter the letters you want to crum. [ESC] for quit";

std::set<char> charactersOf(const std::string& text) {
  std::set<char> found(text.begin(), text.end());
  found.erase(' ');
  return found;
}

TEST_F(CramLesson, GivenARepeatedLetterWeShouldCramEachLetterOnceAndDrillThem) {
  fake::keysAt(0, "ABAC\r");
  fake::keysAt(kAfterTheDrillMs, "\x1b");
  EXPECT_TRUE(run(CRAMLESSON));

  EXPECT_EQ(texts("Text9").front(), " Within 20 letters!    [Enter] for start  [ESC] for quit");
  const std::vector<std::string> shown = texts("Text10");
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5),
            (std::vector<std::string>{kPrompt, "A", "AB", "AB", "ABC"}));
  // the drill: random groups of five made of the three letters
  EXPECT_EQ(charactersOf(lesson.playText), (std::set<char>{'A', 'B', 'C'}));
  EXPECT_EQ(lesson.playText.substr(5, 1), " ");
  EXPECT_GT(count(SoundCall::Note), 0);
  // then the next set is asked for
  EXPECT_EQ(shown.back(), kPrompt);
  EXPECT_EQ(fake::logLines("enable Button1=0").size(), 2u);
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(fake::control("Text1").text, " 1:RECEIVE SENTENCE");
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(CramLesson, GivenKeysAnEditionCannotDrillWeShouldRefuseThemWithABeep) {
  const struct {
    const char* what;
    int language;
    const char* keys;  // UTF-8
    const char* taken;
    int beeps;
  } cases[] = {
      // a kana beeps; Enter with no letters and a blank are dropped silently
      {"ENGLISH", 1, "ｱ\r 1?", "1?", 1},
      // Enter with no letters and a Latin letter beep; digits, kana and signs are taken
      {"JAPANESE", 2, "\rA1ｱ､(", "1ｱ､(", 2},
      // a character without a Morse code cannot be heard in the drill: it beeps
      {"ENGLISH, no Morse code", 1, "A-:B", "AB", 2},
      {"JAPANESE, no Morse code", 2, "ｱ｡ｲ", "ｱｲ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    settings.language = c.language;
    fake::keysAt(0, cp932FromUtf8(c.keys) + "\x1b");
    EXPECT_TRUE(run(CRAMLESSON));
    EXPECT_EQ(texts("Text10").back(), c.taken);
    EXPECT_EQ(beeps(), c.beeps);
    EXPECT_EQ(count(SoundCall::Open), 0);  // no drill
  }
}

TEST_F(CramLesson, GivenTheTwentiethLetterWeShouldStartTheDrillWithoutEnter) {
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  fake::keysAt(0, twenty);
  fake::keysAt(kAfterTheDrillMs, "\x1b");
  EXPECT_TRUE(run(CRAMLESSON));
  const std::vector<std::string> shown = texts("Text10");
  EXPECT_EQ(shown[19], twenty.substr(0, 19));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), twenty), 0);  // the drill began at once
  EXPECT_EQ(charactersOf(lesson.playText), std::set<char>(twenty.begin(), twenty.end()));
  EXPECT_EQ(shown.back(), kPrompt);
}

}  // namespace
}  // namespace kl::test
