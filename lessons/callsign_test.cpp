// SPDX-License-Identifier: GPL-3.0-or-later
// CALLSIGN SPEED TEST. Each call sounds once at the run's speed and is typed
// as a line and Enter; F6 (or "*", Space, the REPEAT button) sounds it once
// more for half its points; Esc ends the run at once, and what was answered
// is scored. At the end: the score, the top speed and every call.
#include "lessons/callsign_test.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "lessons/answer_judgement.h"
#include "lessons/callsign_record.h"
#include "lessons/callsign_run.h"
#include "lessons/callsign_score.h"
#include "lessons/copy_score.h"
#include "lessons/drill_speed.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/typed_key.h"
#include "morse/conditions.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/speed_units.h"
#include "record/recorder.h"
#include "runtime/basic.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "seams/clock.h"
#include "seams/window.h"

namespace kl {

using platform::Control;

namespace {

constexpr double kTypingPoints = 34;   // [pt] of Text10 while a call is typed
constexpr double kVerdictPoints = 18;  // [pt] of the verdict with the run's figures
constexpr double kResultPoints = 8;    // [pt] of the call-by-call list at the end
constexpr std::size_t kLongestCopy = 16;  // characters a copy keeps; more are not a call
constexpr int kResultColumns = 3;

bool answerWaits = false;  // a call waits for its copy (REPEAT asks for it again)

struct AnswerWait {
  AnswerWait() { answerWaits = true; }
  ~AnswerWait() { answerWaits = false; }
};

// Sounds a call at `speedLpm` in the international code (Japanese calls
// too); false when Esc was typed while it sounded (the sound stops at once).
// Keys typed meanwhile stay queued: the copy may be begun while the call
// still sounds.
bool soundCall(const std::string& call, int speedLpm, bool underConditions) {
  return soundAtDrillSpeed(call, speedLpm, 1, underConditions ? conditions : Conditions{}, takeEscIfNext);
}

std::string number(int n) { return std::to_string(n); }

std::string statusLine(int position, int calls, int speedLpm, int score) {
  return " CALLSIGN " + number(position) + "/" + number(calls) + "  " + number(speedLpm) + " letters/min  score " +
         number(score) + "   [F6]REPEAT (half the points)  [Esc] ends the run";
}

std::string figuresLine(int answered, int calls, int score, int speedLpm) {
  return number(answered) + " of " + number(calls) + " calls   score " + number(score) + "   next at " +
         number(speedLpm) + " letters/min";
}

// What was heard of one call and what it earned.
struct Answered {
  RunCall call;
  CallsignCallRow row;
  bool right = false;
};

// One call's line of the list: its place, the call, the copy when it was
// wrong, the speed, the points and "R" for a repeat.
std::string resultEntry(const Answered& a) {
  char entry[64];
  std::snprintf(entry, sizeof entry, "%2d %-10s%-10s%4d%4d%s", a.row.position, a.call.call.c_str(),
                a.right ? "" : a.row.typed.substr(0, 9).c_str(), a.row.speedLpm, a.row.points,
                a.row.repeated ? "R" : " ");
  return entry;
}

std::string resultText(const std::vector<Answered>& answered, const CallsignRunRow& run) {
  const int right = static_cast<int>(std::count_if(answered.begin(), answered.end(), [](const Answered& a) { return a.right; }));
  std::string text = "Score " + number(run.score) + "   top speed " + number(run.topLpm) + " letters/min   " +
                     number(right) + " of " + number(static_cast<int>(answered.size())) + " right\r";
  const std::size_t rows = (answered.size() + kResultColumns - 1) / kResultColumns;
  for (std::size_t r = 0; r < rows; ++r) {
    std::string line;
    for (std::size_t c = 0; c < kResultColumns; ++c) {
      const std::size_t i = c * rows + r;
      if (i >= answered.size()) break;
      if (c > 0) line += "  ";
      line += resultEntry(answered[i]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += "\r" + line;
  }
  return text;
}

// The settings of the run, asked from those of the last run; nothing on Cancel.
std::optional<CallsignTestSettings> askSettings(const std::optional<CallsignRunRow>& last) {
  CallsignTestSettings current;
  if (last) {
    current.calls = std::clamp(last->callsPlanned, kFewestRunCalls, kMostRunCalls);
    current.stepLpm = std::clamp(last->stepLpm, kSmallestStepLpm, kLargestStepLpm);
    current.underConditions = last->underConditions;
  }
  const std::optional<std::vector<int>> values =
      platform::formDialog(platform::WindowId::MainForm, callsignSettingsRequest(current));
  if (!values) return std::nullopt;
  return callsignSettingsOfAnswer(*values);
}

void leave() {
  platform::setFontSize(Control::Display, lesson.savedFontSize);
  endLesson();
}

// The learner's copy of a call, typed as a line and Enter: Backspace takes
// back a character; F6, "*" or Space asks for the call again (once; again it
// beeps). Empty when Esc was typed.
struct Copy {
  std::string typed;
  bool ended = false;     // Esc: the run ends
  bool repeat = false;    // asked for the call again
};
// `typed` what was typed before (a repeat goes on from it); `fresh` until
// the first key, which clears the last verdict.
Copy readCopy(std::string typed, bool repeatAllowed, bool& fresh) {
  const AnswerWait waiting;
  Copy copy;
  copy.typed = std::move(typed);
  for (;;) {
    const TypedKey key = waitTypedKey();
    if (key.code == keyEsc) {
      copy.ended = true;
      return copy;
    }
    if (key.code == keyEnter) return copy;
    const std::string keyIn = foldedAnswer(key.text, key.code);
    if (asksRepeat(keyIn)) {
      if (repeatAllowed) {
        copy.repeat = true;
        return copy;
      }
      platform::beep();
      continue;
    }
    if (key.code > 127) {  // a kana: calls are letters, digits and "/"
      platform::beep();
      platform::setFontSize(Control::Display, kTypingPoints);
      platform::setText(Control::Display, copy.typed + sj("   かなキーを解除してください"));
      fresh = false;
      continue;
    }
    if (key.code == 8) {
      if (!copy.typed.empty()) copy.typed.pop_back();
    } else if (key.code >= 32 && copy.typed.size() < kLongestCopy) {
      copy.typed += keyIn;
    } else {
      continue;
    }
    if (fresh) platform::setFontSize(Control::Display, kTypingPoints);
    fresh = false;
    platform::setText(Control::Display, copy.typed.empty() ? std::string("  ") : copy.typed);
  }
}

std::uint64_t runSeed() { return static_cast<std::uint64_t>(rnd() * 9007199254740992.0); }  // 2^53

// One run; returns at its end (all its calls, or Esc), with its result shown.
void callsignRun(const CallsignTestSettings& chosen, const CallsignHistory& history) {
  const int language = settings.language;
  const std::vector<RunCall> calls = chooseRunCalls(chosen.calls, language, history.comeBack, runSeed());
  CallsignRunRow run;
  run.startedAt = recordTimeText(platform::localNow());
  run.language = language;
  run.callsPlanned = chosen.calls;
  run.startLpm = callSpeedInRange(speedForTempo(settings.tempo));
  run.stepLpm = chosen.stepLpm;
  run.underConditions = chosen.underConditions;
  CallsignRunRecord record(run);
  std::vector<Answered> answered;
  int speedLpm = run.startLpm;
  std::optional<std::int64_t> nextAtMs;  // [monotonic ms] when the next call may sound
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const RunCall& call = calls[i];
    platform::setText(Control::Status, statusLine(static_cast<int>(i) + 1, chosen.calls, speedLpm, run.score));
    // The run's own spacing after the last Enter; Esc meanwhile ends it.
    if (nextAtMs && waitUntil(escIsNext, *nextAtMs)) {
      platform::takeKey();
      break;
    }
    bool repeated = false;
    if (!soundCall(call.call, speedLpm, chosen.underConditions)) break;
    std::int64_t markEndUs = markEndAtSpeakerUs();
    long commandsAtSounding = commandsTaken();
    bool fresh = true;
    Copy copy = readCopy("", true, fresh);
    if (copy.repeat) {
      repeated = true;
      if (!soundCall(call.call, speedLpm, chosen.underConditions)) break;
      markEndUs = markEndAtSpeakerUs();
      commandsAtSounding = commandsTaken();
      copy = readCopy(copy.typed, false, fresh);
    }
    if (copy.ended) break;
    const std::optional<std::int64_t> enterUs = platform::lastKeyTypedUs();
    nextAtMs = platform::monotonicMs() + kBetweenCallsMs;

    const CallCopy judged = judgeCallCopy(call.call, copy.typed);
    Answered a{call, {}, judged.right};
    a.row.position = static_cast<int>(i) + 1;
    a.row.answeredAt = recordTimeText(platform::localNow());
    a.row.sent = call.call;
    a.row.typed = normalCopy(copy.typed);
    a.row.speedLpm = speedLpm;
    a.row.errors = judged.errors;
    a.row.points = callPoints(judged.length, speedLpm, judged.errors, repeated);
    a.row.repeated = repeated;
    a.row.returning = call.returning;
    // As in the typing lesson: from the end of the last mark at the speaker
    // to the key, unless a command ran between or the key came first.
    if (enterUs && *enterUs >= markEndUs && commandsTaken() == commandsAtSounding)
      a.row.reactionMs = static_cast<int>(roundHalfAway(static_cast<double>(*enterUs - markEndUs) / 1000));
    run.callsAnswered = a.row.position;
    run.score += a.row.points;
    run.topLpm = std::max(run.topLpm, speedLpm);
    record.addCall(a.row, run);
    answered.push_back(a);

    speedLpm = nextCallSpeed(speedLpm, chosen.stepLpm, judged.right);
    if (!judged.right) {
      queueBeep();
      queueBeep();
    }
    const std::string typedShown = a.row.typed.empty() ? std::string("(nothing)") : a.row.typed;
    const std::string verdict = judged.right ? "→" + typedShown + "   Right！ +" + number(a.row.points)
                                             : "→" + typedShown + "   Wrong！ The call was " + call.call + "  +" +
                                                   number(a.row.points);
    platform::setFontSize(Control::Display, kVerdictPoints);
    platform::setText(Control::Display,
                      cp932FromUtf8(verdict) + "\r\r" +
                          figuresLine(static_cast<int>(answered.size()), chosen.calls, run.score, speedLpm));
  }
  platform::setFontSize(Control::Display, kResultPoints);
  platform::setText(Control::Display, resultText(answered, run));
}

}  // namespace

platform::FormRequest callsignSettingsRequest(const CallsignTestSettings& current) {
  platform::FormRequest request{"CALLSIGN SPEED TEST",
                                "The first call sounds at the speed in the speed box; each right copy sends the next "
                                "one a step faster, each wrong one a step slower.\r"
                                "OK starts the run; the run keeps these for the next one.",
                                {}};
  platform::FormField calls;
  calls.caption = "&Calls in a run";
  calls.description = "how many calls one run sends";
  calls.lowest = kFewestRunCalls;
  calls.highest = kMostRunCalls;
  calls.value = std::clamp(current.calls, kFewestRunCalls, kMostRunCalls);
  platform::FormField step;
  step.caption = "&Speed step";
  step.description = "letters per minute up after a right copy, down after a wrong one";
  step.lowest = kSmallestStepLpm;
  step.highest = kLargestStepLpm;
  step.unit = " letters/min";
  step.value = std::clamp(current.stepLpm, kSmallestStepLpm, kLargestStepLpm);
  platform::FormField air;
  air.kind = platform::FormField::Choice;
  air.caption = "Under the C&ONDITIONS";
  air.description = "sounds the calls under MENU, OPTION, CONDITIONS";
  air.choices = {"off", "on"};
  air.value = current.underConditions ? 1 : 0;
  request.fields = {calls, step, air};
  return request;
}

CallsignTestSettings callsignSettingsOfAnswer(const std::vector<int>& values) {
  CallsignTestSettings s;
  if (values.size() > 0) s.calls = std::clamp(values[0], kFewestRunCalls, kMostRunCalls);
  if (values.size() > 1) s.stepLpm = std::clamp(values[1], kSmallestStepLpm, kLargestStepLpm);
  if (values.size() > 2) s.underConditions = values[2] == 1;
  return s;
}

bool callsignAnswerWaits() { return answerWaits; }

void CALLSIGNTEST() {
  OFBTN();
  platform::setEnabled(Control::Repeat, true);  // asks for the call again
  platform::focusWindow(platform::WindowId::MainForm);
  for (;;) {
    const CallsignHistory history = readCallsignHistory(settings.language);
    const std::optional<CallsignTestSettings> chosen = askSettings(history.last);
    if (!chosen) leave();
    platform::focusWindow(platform::WindowId::MainForm);
    platform::setText(Control::Display, " ");
    callsignRun(*chosen, history);
    platform::setText(Control::Status, " [Enter] quit   any other key: a new run");
    const TypedKey key = waitTypedKey();
    if (key.code == keyEnter || key.code == keyEsc) leave();
  }
}

void CALLTEST_ON(platform::WindowId) {
  lesson.lessonMode = LessonMode::CallsignTest;
  platform::setText(Control::ModeName, " CALLSIGN SPEED TEST");
}

}  // namespace kl
