// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/random_groups.h"

#include <array>
#include <cmath>
#include <string>

#include "lessons/lesson_state.h"
#include "lessons/pools.h"
#include "morse/settings.h"
#include "runtime/basic.h"

namespace kl {
namespace {

enum CharacterClass { kEmpty = 0, kLetters = 1, kNumbers = 2, kSymbols = 3 };
constexpr int kClassSlots = 30;  // three classes times the largest weight
constexpr int kAnswerTypeLimit = 50;  // characters of one ANSWER by typing pass

// INT(RND * n): 0 .. n - 1.
int draw(int n) { return static_cast<int>(std::floor(rnd() * n)); }

// Whether `text` holds every character that the classes with a weight can give.
bool holdsEveryReachable(const std::string& text, const std::string& letters, const std::string& numbers,
                         const std::string& symbols) {
  auto holdsAll = [&text](const std::string& pool) { return pool.find_first_not_of(text) == std::string::npos; };
  return (lesson.lettersRatio <= 0 || holdsAll(letters)) && (lesson.numbersRatio <= 0 || holdsAll(numbers)) &&
         (lesson.symbolsRatio <= 0 || holdsAll(symbols));
}

}  // namespace

void CWMAKE() { CWMAKE(lesson.lessonMode); }

void CWMAKE(std::int16_t mode) {
  if (lesson.lettersRatio == 0 && lesson.numbersRatio == 0 && lesson.symbolsRatio == 0) lesson.lettersRatio = 10;
  if (mode == LessonMode::SpeedTest) return;

  // Only characters that sound are drawn: a silent one would be a question
  // or a group character the user cannot hear.
  const bool lessonLetters = mode == LessonMode::CramLesson || mode == LessonMode::TotalLesson;
  const int language = settings.language;
  const std::string letterPool = soundingCharacters(lessonLetters ? lesson.playText : languageLetters(language), language);
  const std::string symbolPool = symbolPoolOf(language);
  std::string& text = lesson.playText;
  text.clear();
  if (letterPool.empty()) return;  // a lesson gave no letters that sound: nothing to build from

  std::array<int, kClassSlots + 1> classSlots{};  // 1-based
  const int spacing = static_cast<int>(settings.spacing);
  const bool separated = mode == LessonMode::ReceiveRandomLetters || lessonLetters;
  const double lengthLimit = settings.tempo * 10.0 / 7.0;
  RandomGroupState& last = randomGroups;
  int j = 1;
  std::string previous;

  for (;;) {
    std::string separator;
    const int letterPick = randomChoice(static_cast<int>(letterPool.size()));
    const int numberPick = randomChoice(static_cast<int>(numberPool.size()));
    const int symbolPick = randomChoice(static_cast<int>(symbolPool.size()));
    // The same pool position as last time survives in two cases out of ten.
    if (draw(10) < 8 && (letterPick == last.lastLetterPick || numberPick == last.lastNumberPick ||
                         symbolPick == last.lastSymbolPick))
      continue;

    const int total = lesson.lettersRatio + lesson.numbersRatio + lesson.symbolsRatio;
    int slot = 1;
    for (int k = 0; k < lesson.lettersRatio; ++k) classSlots[slot++] = kLetters;
    for (int k = 0; k < lesson.numbersRatio; ++k) classSlots[slot++] = kNumbers;
    for (int k = 0; k < lesson.symbolsRatio; ++k) classSlots[slot++] = kSymbols;
    const int r = static_cast<int>(std::floor(total * rnd())) + 1;

    std::string character;
    switch (classSlots[r]) {
      case kSymbols:
        character = symbolPool.substr(symbolPick - 1, 1);
        last.lastSymbolPick = symbolPick;
        break;
      case kNumbers:
        character = numberPool.substr(numberPick - 1, 1);
        last.lastNumberPick = numberPick;
        break;
      default:
        character = letterPool.substr(letterPick - 1, 1);
        last.lastLetterPick = letterPick;
        break;
    }
    // The same character right after itself, likewise.
    const int repeatDraw = draw(10);
    if (character == previous && repeatDraw < 8) continue;
    previous = character;

    if (separated && spacing != 0) {
      if (spacing == 10) {
        if (draw(10) > 6) separator = " ";
      } else if (j % spacing == 0) {
        separator = " ";
      }
    }
    if (mode == LessonMode::LearnLetters && text.find(character) != std::string::npos) continue;
    text += character;
    text += separator;
    if (mode == LessonMode::LearnLetters && (text.size() == letterPool.size() || holdsEveryReachable(text, letterPool, numberPool, symbolPool)))
      return;
    ++j;
    if (mode == LessonMode::AnswerByTyping && j > kAnswerTypeLimit) return;
    if (!(j < lengthLimit)) return;
  }
}

}  // namespace kl
