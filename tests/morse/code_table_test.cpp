// SPDX-License-Identifier: GPL-3.0-or-later
// The code table and the notes CWCODE queues for each character.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "morse/code_table.h"
#include "morse/cwcode.h"
#include "morse/synth.h"
#include "runtime/text.h"
#include "tests/morse/morse_fixture.h"

namespace kl::test {
namespace {

// The notes of a pattern, written as ".-" with T the tone: a mark and a
// one-unit rest per element, and a two-unit rest at the end.
std::vector<VoiceNote> patternNotes(const std::string& pattern, std::int16_t tone = 33) {
  std::vector<VoiceNote> notes;
  for (char element : pattern) {
    notes.push_back({1, tone, static_cast<std::int16_t>(element == '-' ? 10 : 30), 1});
    notes.push_back({1, 0, 30, 1});
  }
  notes.push_back({1, 0, 15, 1});
  return notes;
}

struct CharacterCase {
  const char* utf8;
  int language;
  const char* pattern;  // nullptr: no row
  double units;
};

class CharacterNotes : public MorseTest {};

TEST_F(CharacterNotes, givenEachCharacterWeShouldQueueItsExactNotesOnVoiceOne) {
  const CharacterCase cases[] = {
      {"E", 1, ".", 4},         {"T", 1, "-", 6},          {"A", 1, ".-", 8},       {"ｲ", 2, ".-", 8},
      {"0", 1, "-----", 22},    {"?", 1, "..--..", 18},    {"(", 1, "-.--.", 0},    {")", 1, "-.--.-", 0},
      {"(", 2, "-.--.-", 0},    {")", 2, ".-..-.", 0},     {"#", 1, "-..---", 0},   {"$", 2, "...-.", 0},
      {"ｻ", 2, "-.-.-", 0},     {"ｰ", 1, ".--.-", 0},      {"ﾝ", 1, ".-.-.", 16},   {"ｭ", 2, "-..--", 0},
      {"ｮ", 2, "--", 0},        {"a", 1, nullptr, 0},      {"ｱ", 2, "--.--", 0},    {"｡", 2, nullptr, 0},
      {"｢", 2, nullptr, 0},     {"-", 1, nullptr, 0},      {":", 1, nullptr, 0},    {"'", 1, nullptr, 0},
      {"\"", 1, nullptr, 0},    {"Ａ", 1, nullptr, 0},     {"AB", 1, nullptr, 0},   {"", 1, nullptr, 0},
  };
  OpenSound();
  for (const CharacterCase& c : cases) {
    SCOPED_TRACE(std::string(c.utf8) + " in language " + std::to_string(c.language));
    calls.clear();
    settings.language = static_cast<std::int16_t>(c.language);
    settings.currentChar = cp932FromUtf8(c.utf8);
    CWCODE();
    const std::vector<VoiceNote> expected = c.pattern ? patternNotes(c.pattern) : std::vector<VoiceNote>{};
    EXPECT_EQ(queuedNotes(), expected);
    if (c.units > 0) {
      EXPECT_EQ(unitsOf(queuedNotes()), c.units);
    }
    if (c.pattern) {
      EXPECT_EQ(queuedNotes().size(), 2 * std::string(c.pattern).size() + 1);
    }
  }
}

TEST_F(CharacterNotes, givenParenthesesWeShouldQueueElevenNotesInEnglishAndThirteenInJapanese) {
  OpenSound();
  settings.currentChar = "(";
  settings.language = 1;
  CWCODE();
  EXPECT_EQ(queuedNotes().size(), 11u);
  calls.clear();
  settings.language = 2;
  CWCODE();
  EXPECT_EQ(queuedNotes().size(), 13u);
}

TEST_F(CharacterNotes, givenASpaceWeShouldQueueTwoHalfRestsAndTwoSpacesShouldGiveElevenUnitsAfterALetter) {
  OpenSound();
  settings.currentChar = " ";
  CWCODE();
  EXPECT_EQ(queuedNotes(), (std::vector<VoiceNote>{{1, 0, 15, 1}, {1, 0, 15, 1}}));
  // E's own trailing three units, then two word spaces.
  const auto silence = [](const std::vector<VoiceNote>& notes) {
    double units = 0;
    for (auto it = notes.rbegin(); it != notes.rend() && it->value == 0; ++it) units += 30.0 / it->length;
    return units;
  };
  std::vector<VoiceNote> text = notesOf("E", 1, 33);
  for (int i = 0; i < 2; ++i)
    for (const VoiceNote& note : notesOf(" ", 1, 33)) text.push_back(note);
  EXPECT_EQ(silence(text), 11);
}

TEST_F(CharacterNotes, givenTheAtSignWeShouldQueueHrHrAsThirtySixNotesOfFortyEightUnits) {
  OpenSound();
  settings.currentChar = "@";
  CWCODE();
  std::vector<VoiceNote> expected;
  const VoiceNote pause{1, 0, 15, 1};
  for (int pair = 0; pair < 2; ++pair) {
    for (const VoiceNote& n : patternNotes("....")) expected.push_back(n);
    for (const VoiceNote& n : patternNotes(".-.")) expected.push_back(n);
    expected.push_back(pause);
  }
  expected.push_back(pause);
  expected.push_back(pause);
  EXPECT_EQ(queuedNotes(), expected);
  EXPECT_EQ(queuedNotes().size(), 36u);
  EXPECT_EQ(unitsOf(queuedNotes()), 48);
}

TEST_F(CharacterNotes, givenTheToneChangedBetweenTwoCharactersWeShouldGiveTheSecondTheNewTone) {
  OpenSound();
  settings.currentChar = "E";
  CWCODE();
  settings.toneNote = 40;
  calls.clear();
  CWCODE();
  EXPECT_EQ(queuedNotes(), patternNotes(".", 40));
}

TEST(CodeTable, givenTheTableWeShouldFindOneRowPerKeyAndLanguageAndShareThePatternsOfKanaAndLetters) {
  // 103 rows, and the two small kana sent as their full-size forms.
  EXPECT_EQ(codeTable().size(), 105u);
  std::set<std::pair<std::string, RowLanguage>> keys;
  for (const CodeRow& row : codeTable()) EXPECT_TRUE(keys.insert({row.key, row.language}).second) << row.key;
  const std::pair<const char*, const char*> twins[] = {{"A", "ｲ"}, {"+", "ﾝ"}, {".", "､"}, {"=", "ﾒ"}, {"/", "ﾓ"}};
  for (const auto& [latin, kana] : twins)
    EXPECT_EQ(notesOf(latin, 1, 33), notesOf(cp932FromUtf8(kana), 2, 33)) << kana;
  EXPECT_EQ(notesOf("(", 2, 33), notesOf(")", 1, 33));
  EXPECT_EQ(notesOf("@", 1, 33), notesOf("@", 2, 33));
}

}  // namespace
}  // namespace kl::test
