// SPDX-License-Identifier: GPL-3.0-or-later
// EXCHANGE COPY, contest exchanges sounded at contest speed with cut numbers, typed and judged field by field.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lessons/contest_exchange.h"
#include "seams/dialogs.h"
#include "seams/window.h"

namespace kl {

// A run's settings, asked at its start; the record keeps them with every
// exchange, and the next run of the language starts from the last one's.
struct ExchangeCopySettings {
  int exchanges = 20;
  int speedLpm = 125;            // [letters/min]
  ExchangeKind kind = ExchangeKind::RstSerial;
  int cutChoice = 2;             // of kCutChoices: N for 9, T for 0
  bool underConditions = false;  // sounded under MENU > OPTION > CONDITIONS
  bool callBefore = true;        // a caller's call before each exchange, as a running station sends it
};
inline constexpr int kFewestExchanges = 5, kMostExchanges = 60;
// [letters/min] the speed a contest is worked at, the form's speed when the
// learner's is slower (the learner's and a bit more when faster).
inline constexpr int kContestLpm = 125;
inline constexpr int kAboveLearnerLpm = 20;

// The cut numbers the form offers, each with those before it.
inline constexpr int kCutChoices = 5;
CutNumbers cutOfChoice(int choice);
// "NT" for 9 as N and 0 as T; the record keeps it.
std::string cutLetters(const CutNumbers& cut);
int cutChoiceOfLetters(const std::string& letters);

// The form from `current` for `language`, and the settings of its answer.
platform::FormRequest exchangeSettingsRequest(const ExchangeCopySettings& current, int language);
ExchangeCopySettings exchangeSettingsOfAnswer(const std::vector<int>& values, int language);

// How long after the Enter of one exchange the next begins to sound [ms].
inline constexpr int kBetweenExchangesMs = 500;

// Reads the keyboard itself until the learner leaves; ends through endLesson().
void EXCHANGECOPY();

// The MENU command: chooses it (lesson.lessonMode and Text1).
void EXCH_ON(platform::WindowId source);

// True while a run waits for an exchange's copy.
bool exchangeCopyWaits();

}  // namespace kl
