// SPDX-License-Identifier: GPL-3.0-or-later
// EXCHANGE COPY. Each exchange sounds once at the run's speed, after the
// call of the station it goes to when the form says so ("JA1ABC 5NN 123",
// as a running station sends it), and the exchange alone is typed as a line
// and Enter; F6 or "*" sounds it once more; Esc ends the run at once. Each
// copy is judged field by field and shown so; at the end, every exchange.
#include "lessons/exchange_drill.h"

#include "lessons/drill_speed.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "lessons/answer_judgement.h"
#include "lessons/callsign_score.h"
#include "lessons/callsigns.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/typed_key.h"
#include "morse/conditions.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/speed_units.h"
#include "lessons/exchange_record.h"
#include "record/recorder.h"
#include "runtime/basic.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "seams/clock.h"
#include "seams/window.h"

namespace kl {

using platform::Control;

namespace {

constexpr double kTypingPoints = 28;   // [pt] of Text10 while an exchange is typed
constexpr double kVerdictPoints = 16;  // [pt] of the verdict with the run's figures
constexpr double kResultPoints = 8;    // [pt] of the list at the end
constexpr std::size_t kLongestCopy = 24;  // characters a copy keeps
constexpr int kResultColumns = 2;

bool answerWaits = false;

struct AnswerWait {
  AnswerWait() { answerWaits = true; }
  ~AnswerWait() { answerWaits = false; }
};

// Sounds `text` (a blank a word space) in the international code, which
// Japanese contests too key their exchanges in; false when Esc was typed
// meanwhile (the sound stops at once). Keys typed meanwhile stay queued.
bool soundExchange(const std::string& text, int speedLpm, bool underConditions) {
  return soundAtDrillSpeed(text, speedLpm, 1, underConditions ? conditions : Conditions{}, takeEscIfNext);
}

std::string number(int n) { return std::to_string(n); }

const char* kindChoice(ExchangeKind kind) {
  switch (kind) {
    case ExchangeKind::RstSerial: return "RST and serial number (5NN 001)";
    case ExchangeKind::RstZone: return "RST and CQ zone (5NN 14)";
    case ExchangeKind::RstArea: return "RST and prefecture or district number (5NN 1T)";
    case ExchangeKind::RstAreaPower: return "RST, prefecture or district number and power (5NN 1TH)";
  }
  return "";
}

// Each shown on one report and serial number, 599 and 105.
constexpr const char* kCutChoiceTexts[kCutChoices] = {"none (599 105)", "N for 9 (5NN 105)",
                                                      "N for 9, T for 0 (5NN 1T5)", "N, T and A for 1 (5NN AT5)",
                                                      "N, T, A and E for 5 (5NN ATE)"};

std::string statusLine(int position, int exchanges, int speedLpm, int right) {
  return " EXCHANGE " + number(position) + "/" + number(exchanges) + "  " + number(speedLpm) +
         " letters/min  right " + number(right) + "   [F6]REPEAT once  [Esc] ends the run";
}

// One exchange as sounded and copied.
struct Copied {
  ExchangeAnswer row;
  std::vector<FieldVerdict> verdicts;
};

std::string resultEntry(const Copied& c) {
  char entry[64];
  std::snprintf(entry, sizeof entry, "%2d %-14s%-14s%s", c.row.position, c.row.keyed.substr(0, 13).c_str(),
                c.row.right ? "" : (c.row.typed.empty() ? std::string("-") : c.row.typed.substr(0, 13)).c_str(),
                c.row.repeated ? "R" : " ");
  return entry;
}

std::string resultText(const std::vector<Copied>& copied, int speedLpm) {
  int right = 0, fields = 0, fieldsRight = 0;
  for (const Copied& c : copied) {
    right += c.row.right;
    for (const FieldVerdict& v : c.verdicts) {
      if (v.name == kExtraField) continue;
      ++fields;
      fieldsRight += v.right;
    }
  }
  std::string text = number(right) + " of " + number(static_cast<int>(copied.size())) + " right   fields " +
                     number(fieldsRight) + " of " + number(fields) + " right   " + number(speedLpm) + " letters/min\r";
  const std::size_t rows = (copied.size() + kResultColumns - 1) / kResultColumns;
  for (std::size_t r = 0; r < rows; ++r) {
    std::string line;
    for (std::size_t c = 0; c < kResultColumns; ++c) {
      const std::size_t i = c * rows + r;
      if (i >= copied.size()) break;
      if (c > 0) line += "   ";
      line += resultEntry(copied[i]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += "\r" + line;
  }
  return text;
}

// The learner's copy, typed as a line and Enter: Backspace takes back a
// character; F6 or "*" asks for the exchange again (once; again it beeps).
// A blank is a blank: it parts the fields.
struct Copy {
  std::string typed;
  bool ended = false;   // Esc: the run ends
  bool repeat = false;  // asked for the exchange again
};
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
    if (keyIn == "*") {
      if (repeatAllowed) {
        copy.repeat = true;
        return copy;
      }
      platform::beep();
      continue;
    }
    if (key.code > 127) {  // a kana: exchanges are letters and digits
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

// The copy without the caller's call when it was typed too: only the
// exchange is asked for.
std::string withoutCall(const std::string& typed, const std::string& call) {
  const std::size_t start = typed.find_first_not_of(' ');
  if (call.empty() || start == std::string::npos) return typed;
  const std::size_t end = typed.find(' ', start);
  const std::string first = typed.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (first != call) return typed;
  return end == std::string::npos ? std::string() : typed.substr(end);
}

std::string trimmed(const std::string& s) {
  const std::size_t start = s.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return s.substr(start, s.find_last_not_of(' ') - start + 1);
}

std::uint64_t runSeed() { return static_cast<std::uint64_t>(rnd() * 9007199254740992.0); }  // 2^53

std::uint64_t mixed(std::uint64_t seed, std::uint64_t i) { return seed * 0x100000001B3u + i * 0x9E3779B97F4A7C15u; }

void exchangeRun(const ExchangeCopySettings& chosen) {
  const int language = settings.language;
  const std::uint64_t seed = runSeed();
  CallsignDraw callers(language, seed);
  const CutNumbers cut = cutOfChoice(chosen.cutChoice);
  const std::string startedAt = recordTimeText(platform::localNow());
  std::vector<Copied> copied;
  int right = 0;
  std::optional<std::int64_t> nextAtMs;  // [monotonic ms] when the next exchange may sound
  for (int i = 0; i < chosen.exchanges; ++i) {
    platform::setText(Control::Status, statusLine(i + 1, chosen.exchanges, chosen.speedLpm, right));
    if (nextAtMs && waitUntil(escIsNext, *nextAtMs)) {
      platform::takeKey();
      break;
    }
    const std::uint64_t own = mixed(seed, static_cast<std::uint64_t>(i));
    const Exchange exchange = drawExchange(chosen.kind, contestSerial(own ^ 0x5E41A1u), own);
    const std::string caller = chosen.callBefore ? callers.next() : std::string();
    const std::string keyed = sentExchange(exchange, cut);
    const std::string sounded = caller.empty() ? keyed : caller + " " + keyed;

    bool repeated = false;
    if (!soundExchange(sounded, chosen.speedLpm, chosen.underConditions)) break;
    std::int64_t markEndUs = markEndAtSpeakerUs();
    long commandsAtSounding = commandsTaken();
    bool fresh = true;
    Copy copy = readCopy("", true, fresh);
    if (copy.repeat) {
      repeated = true;
      if (!soundExchange(sounded, chosen.speedLpm, chosen.underConditions)) break;
      markEndUs = markEndAtSpeakerUs();
      commandsAtSounding = commandsTaken();
      copy = readCopy(copy.typed, false, fresh);
    }
    if (copy.ended) break;
    const std::optional<std::int64_t> enterUs = platform::lastKeyTypedUs();
    nextAtMs = platform::monotonicMs() + kBetweenExchangesMs;

    Copied c;
    c.row.runStartedAt = startedAt;
    c.row.language = language;
    c.row.position = i + 1;
    c.row.planned = chosen.exchanges;
    c.row.kind = static_cast<int>(chosen.kind);
    c.row.cut = cutLetters(cut);
    c.row.speedLpm = chosen.speedLpm;
    c.row.underConditions = chosen.underConditions;
    c.row.callBefore = chosen.callBefore;
    c.row.caller = caller;
    c.row.sent = exchangeValues(exchange);
    c.row.keyed = keyed;
    c.row.typed = trimmed(withoutCall(copy.typed, caller));
    c.verdicts = judgeExchange(exchange, c.row.typed);
    c.row.fieldsWrong = fieldsWrong(c.verdicts);
    c.row.right = c.row.fieldsWrong == 0;
    c.row.repeated = repeated;
    // From the end of the last mark at the speaker to the Enter, unless a
    // command ran between or the key came first.
    if (enterUs && *enterUs >= markEndUs && commandsTaken() == commandsAtSounding)
      c.row.reactionMs = static_cast<int>(roundHalfAway(static_cast<double>(*enterUs - markEndUs) / 1000));
    recordExchangeAnswer(c.row);
    right += c.row.right;
    if (!c.row.right) {
      queueBeep();
      queueBeep();
    }
    const std::string typedShown = c.row.typed.empty() ? std::string("(nothing)") : c.row.typed;
    const std::string verdict = c.row.right ? "→" + typedShown + "   Right！"
                                            : "→" + typedShown + "   " + verdictsText(c.verdicts) + "\r(" + sounded + ")";
    platform::setFontSize(Control::Display, kVerdictPoints);
    platform::setText(Control::Display, cp932FromUtf8(verdict) + "\r\r" + number(right) + " of " +
                                            number(static_cast<int>(copied.size()) + 1) + " right");
    copied.push_back(std::move(c));
  }
  platform::setFontSize(Control::Display, kResultPoints);
  platform::setText(Control::Display, resultText(copied, chosen.speedLpm));
}

// The form's settings: the last run's of the language, or the defaults
// with a contest speed above the learner's.
ExchangeCopySettings lastSettings(int language) {
  ExchangeCopySettings s;
  s.kind = exchangeKinds(language).front();
  s.speedLpm = std::min(kFastestCallLpm, std::max(kContestLpm, speedForTempo(settings.tempo) + kAboveLearnerLpm));
  const std::optional<ExchangeAnswer> last = lastRecordedExchange(language);
  if (!last) return s;
  s.exchanges = std::clamp(last->planned, kFewestExchanges, kMostExchanges);
  s.speedLpm = callSpeedInRange(last->speedLpm);
  for (ExchangeKind k : exchangeKinds(language))
    if (static_cast<int>(k) == last->kind) s.kind = k;
  s.cutChoice = cutChoiceOfLetters(last->cut);
  s.underConditions = last->underConditions;
  s.callBefore = last->callBefore;
  return s;
}

void leave() {
  platform::setFontSize(Control::Display, lesson.savedFontSize);
  endLesson();
}

}  // namespace

CutNumbers cutOfChoice(int choice) {
  return {choice >= 1, choice >= 2, choice >= 3, choice >= 4};
}

std::string cutLetters(const CutNumbers& cut) {
  std::string letters;
  if (cut.nineAsN) letters += 'N';
  if (cut.zeroAsT) letters += 'T';
  if (cut.oneAsA) letters += 'A';
  if (cut.fiveAsE) letters += 'E';
  return letters;
}

int cutChoiceOfLetters(const std::string& letters) {
  for (int choice = 0; choice < kCutChoices; ++choice)
    if (cutLetters(cutOfChoice(choice)) == letters) return choice;
  return ExchangeCopySettings{}.cutChoice;
}

platform::FormRequest exchangeSettingsRequest(const ExchangeCopySettings& current, int language) {
  platform::FormRequest request{"EXCHANGE COPY",
                                "Each exchange sounds once at the speed set, after the call it is sent to when "
                                "the form says so; type the exchange alone (cut or not, a blank between the "
                                "fields) and Enter. F6 or * sounds it once more; Esc ends the run.\r"
                                "OK starts the run; the run keeps these for the next one.",
                                {}};
  platform::FormField count;
  count.caption = "&Exchanges in a run";
  count.description = "how many exchanges one run sends";
  count.lowest = kFewestExchanges;
  count.highest = kMostExchanges;
  count.value = std::clamp(current.exchanges, kFewestExchanges, kMostExchanges);
  platform::FormField speed;
  speed.caption = "&Speed";
  speed.description = "the speed the exchanges are sent at, as in a contest";
  speed.lowest = kSlowestCallLpm;
  speed.highest = kFastestCallLpm;
  speed.unit = " letters/min";
  speed.value = std::clamp(current.speedLpm, kSlowestCallLpm, kFastestCallLpm);
  platform::FormField kind;
  kind.kind = platform::FormField::Choice;
  kind.caption = "&Kind";
  kind.description = "the exchange the contest asks for";
  const std::vector<ExchangeKind> kinds = exchangeKinds(language);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    kind.choices.push_back(kindChoice(kinds[k]));
    if (kinds[k] == current.kind) kind.value = static_cast<int>(k);
  }
  platform::FormField cut;
  cut.kind = platform::FormField::Choice;
  cut.caption = "C&ut numbers";
  cut.description = "the digits sent as letters";
  cut.choices.assign(std::begin(kCutChoiceTexts), std::end(kCutChoiceTexts));
  cut.value = std::clamp(current.cutChoice, 0, kCutChoices - 1);
  platform::FormField air;
  air.kind = platform::FormField::Choice;
  air.caption = "Under the C&ONDITIONS";
  air.description = "sounds the exchanges under MENU, OPTION, CONDITIONS";
  air.choices = {"off", "on"};
  air.value = current.underConditions ? 1 : 0;
  platform::FormField call;
  call.kind = platform::FormField::Choice;
  call.caption = "The &call before it";
  call.description = "sounds the call of the station the exchange is sent to before it";
  call.choices = {"off", "on"};
  call.value = current.callBefore ? 1 : 0;
  request.fields = {count, speed, kind, cut, air, call};
  return request;
}

ExchangeCopySettings exchangeSettingsOfAnswer(const std::vector<int>& values, int language) {
  ExchangeCopySettings s;
  const std::vector<ExchangeKind> kinds = exchangeKinds(language);
  s.kind = kinds.front();
  if (values.size() > 0) s.exchanges = std::clamp(values[0], kFewestExchanges, kMostExchanges);
  if (values.size() > 1) s.speedLpm = std::clamp(values[1], kSlowestCallLpm, kFastestCallLpm);
  if (values.size() > 2 && values[2] >= 0 && static_cast<std::size_t>(values[2]) < kinds.size())
    s.kind = kinds[static_cast<std::size_t>(values[2])];
  if (values.size() > 3) s.cutChoice = std::clamp(values[3], 0, kCutChoices - 1);
  if (values.size() > 4) s.underConditions = values[4] == 1;
  if (values.size() > 5) s.callBefore = values[5] == 1;
  return s;
}

bool exchangeCopyWaits() { return answerWaits; }

void EXCHANGECOPY() {
  OFBTN();
  platform::setEnabled(Control::Repeat, true);  // asks for the exchange again
  platform::focusWindow(platform::WindowId::MainForm);
  for (;;) {
    const int language = settings.language;
    const std::optional<std::vector<int>> values =
        platform::formDialog(platform::WindowId::MainForm, exchangeSettingsRequest(lastSettings(language), language));
    if (!values) leave();
    platform::focusWindow(platform::WindowId::MainForm);
    platform::setText(Control::Display, " ");
    exchangeRun(exchangeSettingsOfAnswer(*values, language));
    platform::setText(Control::Status, " [Enter] quit   any other key: a new run");
    const TypedKey key = waitTypedKey();
    if (key.code == keyEnter || key.code == keyEsc) leave();
  }
}

void EXCH_ON(platform::WindowId) {
  lesson.lessonMode = LessonMode::ExchangeCopy;
  platform::setText(Control::ModeName, " EXCHANGE COPY");
}

}  // namespace kl
