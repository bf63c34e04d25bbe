// SPDX-License-Identifier: GPL-3.0-or-later
// QSO COPY's settings, asked in a form at the lesson's start: the speed and
// the effective speed a QSO sounds at, how many questions follow it, and
// whether it sounds under MENU > OPTION > CONDITIONS.
#pragma once

#include <vector>

#include "seams/dialogs.h"

namespace kl {

struct QsoCopySettings {
  int speedLpm = 100;            // [letters/min] the characters' speed
  int effectiveLpm = 0;          // [letters/min] the overall speed, below speedLpm; 0 off
  int questions = 5;             // asked after each QSO
  bool underConditions = false;  // noise, fading, other stations, ... as CONDITIONS sets them
};
inline constexpr int kFewestQsoQuestions = 4, kMostQsoQuestions = 6;

// The defaults: the speed box's speed and the CONDITIONS' effective speed.
QsoCopySettings defaultQsoCopySettings();

// The form that asks them, from `current`, and the settings of its answer
// (an effective speed not below the speed is off).
platform::FormRequest qsoSettingsRequest(const QsoCopySettings& current);
QsoCopySettings qsoSettingsOfAnswer(const std::vector<int>& values);

}  // namespace kl
