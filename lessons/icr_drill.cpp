// SPDX-License-Identifier: GPL-3.0-or-later
// The ICR drill. A form first sets the deadline, how many answers right in
// time step the speed up, and the step; then the course's characters come one
// at a time at the drill's own speed (from the speed box's, which it leaves
// as it is). Each answer is judged and recorded as the course's are, so the
// course's weights and gate see it, and kept besides as an ICR answer with
// its deadline. The deadline is not a time-out: a late answer is still read,
// judged and recorded (with its true reaction), and steps the speed down.
#include "lessons/icr_drill.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lessons/answer_judgement.h"
#include "lessons/course_lesson.h"
#include "lessons/course_record.h"
#include "lessons/course_state.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/shown_form.h"
#include "lessons/typed_key.h"
#include "morse/conditions.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/signals.h"
#include "morse/sound_service.h"
#include "morse/speed_units.h"
#include "record/icr_store.h"
#include "record/recorder.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "seams/window.h"

namespace kl {

IcrRules icrRules;

using platform::Control;

namespace {

constexpr double kDrillPoints = 28;  // [pt] of Text10 while the drill runs

// The form at the drill's start; false on Cancel.
bool askRules() {
  using platform::FormField;
  platform::FormRequest request{"ICR",
                                "Each character is to be answered within the deadline, counted from the end of "
                                "its last mark as heard. Answers right in time step the speed up; a wrong or a "
                                "late one steps it down.\rEnter or Esc during the drill ends it.",
                                {}};
  auto number = [](const char* caption, const char* description, int value, int lowest, int highest,
                   const char* unit) {
    FormField f;
    f.kind = FormField::Number;
    f.caption = caption;
    f.description = description;
    f.value = value;
    f.lowest = lowest;
    f.highest = highest;
    f.unit = unit;
    return f;
  };
  request.fields.push_back(number("&Deadline", "time to answer after the character ends", icrRules.deadlineMs,
                                  kIcrLowestDeadlineMs, kIcrHighestDeadlineMs, " ms"));
  request.fields.push_back(number("&Right in time before a step up", "answers right in time before the speed rises",
                                  icrRules.rightsPerStep, 1, kIcrMostRightsPerStep, ""));
  request.fields.push_back(
      number("&Step", "how much the speed changes", icrRules.stepLpm, 1, kIcrLargestStepLpm, " letters/min"));
  const std::optional<std::vector<int>> values = platform::formDialog(platform::WindowId::MainForm, request);
  if (!values) return false;
  icrRules = IcrRules{(*values)[0], (*values)[1], (*values)[2]};
  return true;
}

void leave() {
  platform::setFontSize(Control::Display, lesson.savedFontSize);
  endLesson();
}

bool leaves(const TypedKey& key) { return key.code == keyEnter || key.code == keyEsc; }

int tempoOf(int lettersPerMinute) {
  return std::clamp<int>(tempoForSpeed(lettersPerMinute), slowestTempo, fastestTempo);
}

// One character at the drill's speed, under the conditions as every
// lesson's questions are; Esc silences it at once and stays queued.
void soundAt(const std::string& character, int lettersPerMinute) {
  setPlayConditions(conditions);
  OpenSound();
  SetVoiceAccent(1, tempoOf(lettersPerMinute), 255, 1, 200);
  settings.currentChar = character;
  if (CWCODE(escIsNext) && CWEND(LessonMode::IcrDrill, escIsNext)) waitUntilHeard(escIsNext);
  CloseSound();
  clearPlayConditions();
}

std::string figuresText(const IcrPace& pace, const std::vector<int>& reactions, int inTime, int answered) {
  const std::optional<int> median = medianReactionMs(reactions);
  return "ICR  " + std::to_string(pace.lettersPerMinute) + " letters/min (" +
         std::to_string(pace.lettersPerMinute / 5) + " WPM)\r" + "Median reaction: " +
         (median ? std::to_string(*median) + " ms" : std::string("-")) + " / deadline " +
         std::to_string(icrRules.deadlineMs) + " ms\r" + "In time: " + std::to_string(inTime) + " of " +
         std::to_string(answered);
}

void show(const std::string& firstLine, const std::string& figures) {
  platform::setFontSize(Control::Display, kDrillPoints);
  platform::setText(Control::Display, firstLine + "\r\r" + figures);
}

}  // namespace

void ICRDRILL() {
  OFBTN();
  if (!askRules()) endLesson();
  platform::focusWindow(platform::WindowId::MainForm);
  const int language = settings.language;
  waitForCoursePlace(language);
  recordPassStart();
  platform::setText(Control::Status, sj(" [*]REPEAT") + lesson.quitPrompt);
  IcrPace pace{speedForTempo(settings.tempo), 0};
  std::vector<int> reactions;
  int inTime = 0, answered = 0;
  std::string verdictLine = "  ";
  show(verdictLine, figuresText(pace, reactions, inTime, answered));
  for (;;) {
    const std::string question(1, static_cast<char>(nextQuestion(language)));
    for (;;) {  // until the question has a verdict
      soundAt(question, pace.lettersPerMinute);
      recordSounded();
      recorder.tempo = tempoOf(pace.lettersPerMinute);  // kept with the speed it sounded at, not the box's
      const std::string figures = figuresText(pace, reactions, inTime, answered);
      showWhenHeard([figures] { show("  ", figures); });
      waitForPendingShows();
      // The deadline counts from the end of the last mark at the speaker;
      // past it the status says so, and the answer is still read.
      const std::int64_t deadlineMs = markEndAtSpeakerUs() / 1000 + icrRules.deadlineMs;
      if (!waitUntil([] { return platform::peekKey().has_value(); }, deadlineMs))
        platform::setText(Control::Status, sj(" Too late: answer all the same.") + lesson.quitPrompt);
      const TypedKey key = waitTypedKey();
      platform::setText(Control::Status, sj(" [*]REPEAT") + lesson.quitPrompt);
      if (leaves(key)) leave();
      const std::string keyIn = foldedAnswer(key.text, key.code);
      if (asksRepeat(keyIn)) {
        recordReplay();
        continue;
      }
      const Judgement judgement = judgeAnswer(keyIn, key.code, question);
      if (judgement == kanaLockNeeded || judgement == kanaLockToRelease) {
        platform::beep();
        show(sj("→") + keyIn +
                 (judgement == kanaLockNeeded ? sj("   かなキーを押してください！") : sj("   かなキーを解除してください")),
             figures);
        continue;
      }
      const bool right = judgement == judgedRight;
      const std::optional<int> reactionMs = recordAnswer(question, keyIn, right);
      const std::uint8_t added = courseAnswer(
          language, {static_cast<std::uint8_t>(question[0]), static_cast<std::uint8_t>(keyIn.empty() ? 0 : keyIn[0]),
                     right, reactionMs});
      const IcrVerdict verdict = icrVerdict(right, reactionMs, icrRules);
      recordIcrAnswer(IcrAnswer{language, static_cast<std::uint8_t>(question[0]),
                                static_cast<std::uint8_t>(keyIn.empty() ? 0 : keyIn[0]), right, reactionMs,
                                icrRules.deadlineMs, pace.lettersPerMinute, verdict == IcrVerdict::InTime});
      ++answered;
      if (verdict == IcrVerdict::InTime) ++inTime;
      if (reactionMs) reactions.push_back(*reactionMs);
      const int step = paceAfter(pace, verdict, icrRules);
      if (verdict == IcrVerdict::Wrong) {
        platform::beep();
        platform::beep();
      }
      verdictLine = sj("→") + keyIn +
                    (verdict == IcrVerdict::InTime ? sj("   In time！") + question
                     : verdict == IcrVerdict::Late ? sj("   Right, but late: ") + question
                                                   : sj("   Wrong！ Answer is") + question) +
                    (step > 0 ? sj("   Faster") : step < 0 ? sj("   Slower") : std::string());
      show(verdictLine, figuresText(pace, reactions, inTime, answered));
      if (added) {
        introduceCourseCharacter(added);
        platform::setText(Control::Status, sj(" [*]REPEAT") + lesson.quitPrompt);
      }
      break;
    }
  }
}

}  // namespace kl
