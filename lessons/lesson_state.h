// The lesson state shared by the main loop and the lessons.
#pragma once

#include <cstdint>
#include <string>

namespace kl {

struct LessonState {
  std::int16_t lessonMode = 1;     // 1..7, 9 the speed test
  std::int16_t advanceMode = 1;    // 1 AUTO, 2 MANUAL
  std::int16_t lettersRatio = 10;  // RATIO weights 0..10
  std::int16_t numbersRatio = 0;
  std::int16_t symbolsRatio = 0;
  std::string playText;            // the text the playback driver plays
  std::int16_t savedFontSize = 14; // Text10's size [pt], read once at start-up
  std::string quitPrompt = "  Press [Enter] for quit";  // suffix of the typing lessons' prompts
};

extern LessonState lesson;

void resetLessonState();

}  // namespace kl
