// SPDX-License-Identifier: GPL-3.0-or-later
// CALLSIGN SPEED TEST: a run of calls, each sounded once at the run's speed
// and typed as a line; the speed rises a step with every right copy and
// falls a step with every wrong one. The lesson the main loop enters in
// LessonMode::CallsignTest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seams/dialogs.h"
#include "seams/window.h"

namespace kl {

// The run's settings, asked at its start and kept with the run in the record.
struct CallsignTestSettings {
  int calls = 50;             // calls in the run
  int stepLpm = 10;           // [letters/min] up after a right copy, down after a wrong one
  bool underConditions = false;  // sounded under MENU > OPTION > CONDITIONS
};
inline constexpr int kFewestRunCalls = 5, kMostRunCalls = 60;
inline constexpr int kSmallestStepLpm = 1, kLargestStepLpm = 50;  // [letters/min]

// The form that asks them, from `current`, and the settings of its answer.
platform::FormRequest callsignSettingsRequest(const CallsignTestSettings& current);
CallsignTestSettings callsignSettingsOfAnswer(const std::vector<int>& values);

// How long after the Enter of one call the next one begins to sound [ms]:
// the run's own spacing, in which the verdict is read and the call recorded.
inline constexpr int kBetweenCallsMs = 500;

// Reads the keyboard itself until the run ends and Enter leaves; ends through
// endLesson().
void CALLSIGNTEST();

// The MENU command: chooses the test (lesson.lessonMode and Text1).
void CALLTEST_ON(platform::WindowId source);

// True while a run waits for a call's copy: REPEAT then asks for the call again.
bool callsignAnswerWaits();


}  // namespace kl
