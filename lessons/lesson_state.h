// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson state shared by the main loop, the playback driver, the random
// groups and the lessons. One call resets it for tests.
#pragma once

#include <cstdint>
#include <string>

namespace kl {

// The lessons by their number on the MODE menu, the number lesson.lessonMode
// holds: the speed test is 9 (shown to the user as 0). The state keeps the
// plain number, which these convert to without a cast.
enum LessonMode : std::int16_t {
  ReceiveSentence = 1,
  ReceiveRandomLetters = 2,
  LearnLetters = 3,
  LearnByTyping = 4,
  AnswerByTyping = 5,
  CramLesson = 6,
  TotalLesson = 7,
  CourseLesson = 8,
  SpeedTest = 9,
  IcrDrill = 10,  // ICR, instant character recognition
  SendLesson = 11,  // 9:SEND, sending on the key
  CallsignTest = 12,  // CALLSIGN SPEED TEST, after 8:COURSE on the menu
  Pileup = 13,        // PILEUP, working callers on the air
  ExchangeCopy = 14,  // EXCHANGE COPY, contest exchanges by field
  QsoCopy = 15,       // QSO COPY, whole QSOs by head copy
};

// How a play moves on: on its own, or after the learner's box.
enum AdvanceMode : std::int16_t {
  AutoAdvance = 1,    // AUTO
  ManualAdvance = 2,  // MANUAL
};

struct LessonState {
  std::int16_t lessonMode = LessonMode::ReceiveSentence;  // a LessonMode
  std::int16_t advanceMode = AdvanceMode::AutoAdvance;    // an AdvanceMode
  std::int16_t lettersRatio = 10;  // RATIO weights 0..10
  std::int16_t numbersRatio = 0;
  std::int16_t symbolsRatio = 0;
  std::string playText;            // the text the playback driver plays (CP932)
  std::string shownText;           // what the main display shows during a play
  std::int16_t lastPlayLanguage = 0;  // language at the end of the last START play; 0 before one
  float boxAnswer = 0;             // answer code of the last pause or question box
  std::int16_t savedFontSize = 14; // Text10's size [pt], read once at start-up
  std::string quitPrompt = "  Press [Enter] for quit";  // suffix of the typing lessons' prompts
  bool playing = false;            // CWSOUND is under way
  bool inLesson = false;           // an interactive lesson (modes 4 to 8) is under way
};

extern LessonState lesson;

// The random-group builder's memory: the pool positions last used, carried
// from one build to the next.
struct RandomGroupState {
  int lastLetterPick = 0;  // 1-based positions; 0 before the first use
  int lastNumberPick = 0;
  int lastSymbolPick = 0;
};

extern RandomGroupState randomGroups;

// Back to the start-up values (both structs).
void resetLessonState();

}  // namespace kl
