// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/qso_settings.h"

#include <algorithm>

#include "morse/conditions.h"
#include "morse/settings.h"
#include "morse/speed_units.h"

namespace kl {
namespace {

// The speed box's range, in the units the form shows.
int slowestLpm() { return speedForTempo(slowestTempo); }

// Carries the settings of a QSO lesson into a form and back, with each number brought into its
// range on both ways. Defaults come from the global `settings` and `conditions`, which are read
// and not changed. The form's fields and the values of its answer are matched by position alone:
// speed, effective speed, questions, conditions. An effective speed that is off is 0 in the
// settings but kEffectiveOff in the form.
int speedInRange(int lpm) { return std::clamp(lpm, slowestLpm(), fastestLpm); }

// Below the slowest effective speed the field reads "off".
constexpr int kEffectiveOff = kLowestEffectiveLpm - 1;

// Gives 0, off, unless the value lies below the speed: at speed 100, both 100 and 120 give 0.
// kEffectiveOff is under the lowest allowed and so gives 0 as well.
int effectiveFor(int effectiveLpm, int speedLpm) {
  return effectiveLpm >= kLowestEffectiveLpm && effectiveLpm < speedLpm ? effectiveLpm : 0;
}

}  // namespace

QsoCopySettings defaultQsoCopySettings() {
  QsoCopySettings s;
  // Set before the effective speed, which is compared with it.
  s.speedLpm = speedInRange(speedForTempo(settings.tempo));
  s.effectiveLpm = effectiveFor(conditions.effectiveLpm, s.speedLpm);
  return s;
}

platform::FormRequest qsoSettingsRequest(const QsoCopySettings& current) {
  platform::FormRequest request{"QSO COPY",
                                "A whole QSO sounds first: listen to the end without writing (head copy). "
                                "Then type the answer to each question and Enter.\r"
                                "Esc stops the QSO or the questions at once.",
                                {}};
  platform::FormField speed;
  speed.caption = "&Speed";
  speed.description = "the speed of the characters, letters per minute";
  speed.lowest = slowestLpm();
  speed.highest = fastestLpm;
  speed.unit = " letters/min";
  speed.value = speedInRange(current.speedLpm);
  platform::FormField effective;
  effective.caption = "&Effective speed";
  effective.description = "the overall speed, the gaps stretched; off: the speed of the characters";
  effective.lowest = kEffectiveOff;
  // May exceed the speed chosen in the same form; effectiveFor turns such an answer into off.
  effective.highest = fastestLpm;
  effective.lowestText = "off";
  effective.unit = " letters/min";
  // The 0 of the settings lies outside the field's range, so it becomes the field's lowest value,
  // shown as "off".
  effective.value = current.effectiveLpm >= kLowestEffectiveLpm ? std::min(current.effectiveLpm, fastestLpm) : kEffectiveOff;
  platform::FormField questions;
  questions.caption = "&Questions";
  questions.description = "how many questions follow each QSO";
  questions.lowest = kFewestQsoQuestions;
  questions.highest = kMostQsoQuestions;
  questions.value = std::clamp(current.questions, kFewestQsoQuestions, kMostQsoQuestions);
  platform::FormField air;
  air.kind = platform::FormField::Choice;
  air.caption = "Under the C&ONDITIONS";
  air.description = "sounds the QSO under MENU, OPTION, CONDITIONS";
  air.choices = {"off", "on"};
  air.value = current.underConditions ? 1 : 0;
  // qsoSettingsOfAnswer reads the values in this order; change both together.
  request.fields = {speed, effective, questions, air};
  return request;
}

// A value absent from the end of `values` leaves its default standing, so an empty answer gives
// the defaults.
QsoCopySettings qsoSettingsOfAnswer(const std::vector<int>& values) {
  QsoCopySettings s = defaultQsoCopySettings();
  if (values.size() > 0) s.speedLpm = speedInRange(values[0]);
  if (values.size() > 1) s.effectiveLpm = effectiveFor(values[1], s.speedLpm);
  if (values.size() > 2) s.questions = std::clamp(values[2], kFewestQsoQuestions, kMostQsoQuestions);
  // The index into the field's choices, where 1 is "on".
  if (values.size() > 3) s.underConditions = values[3] == 1;
  return s;
}

}  // namespace kl
