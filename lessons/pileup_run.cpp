// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/pileup_run.h"

#include <algorithm>
#include <optional>

#include "lessons/answer_judgement.h"
#include "lessons/pileup_callers.h"
#include "lessons/pileup_sending.h"
#include "lessons/typed_key.h"
#include "morse/air.h"
#include "morse/conditions.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/speed_units.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "seams/clock.h"
#include "seams/window.h"

namespace kl {

using platform::Control;

namespace {

constexpr double kTypingPoints = 20;    // [pt] of Text10 while the run goes
constexpr std::size_t kLongestLine = 24;  // characters a typed line keeps: a call or an exchange
constexpr std::size_t kLogLinesShown = 6;

// The QSO the learner has opened by sending a call, until TU or the next CQ.
struct OpenQso {
  std::string call;  // as sent
  int station = -1;  // the station that sent its exchange to it; -1 none
  int repeats = 0;   // AGN? asked
};

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string statusLine(const std::string& ownCall, int logged, std::int64_t leftMs) {
  const int left = static_cast<int>(std::max<std::int64_t>(0, leftMs) / 1000);
  return " PILEUP  " + ownCall + "  " + std::to_string(logged) + " QSOs  " + std::to_string(left / 60) + ":" +
         twoDigits(left % 60) + " left   [F1]CQ  [F5]AGN?  [Enter]send  [Esc]ends the run";
}

// Waits for the next key until `endMs`, the status line's clock ticking
// each whole second meanwhile (a timer's wake, not a look at the keys);
// false when the run's time is up first.
bool waitForKeyTicking(const std::string& ownCall, int logged, std::int64_t endMs) {
  for (;;) {
    const std::int64_t now = platform::monotonicMs();
    if (now >= endMs) return false;
    const std::int64_t toNextSecond = (endMs - now) % 1000;
    const std::int64_t tickMs = std::min(endMs, now + (toNextSecond == 0 ? 1000 : toNextSecond));
    if (waitUntil([] { return platform::peekKey().has_value(); }, tickMs)) return true;
    platform::setText(Control::Status, statusLine(ownCall, logged, endMs - platform::monotonicMs()));
  }
}

std::string displayText(const std::vector<LoggedQso>& log, const std::string& line) {
  std::string text;
  const std::size_t from = log.size() > kLogLinesShown ? log.size() - kLogLinesShown : 0;
  for (std::size_t i = from; i < log.size(); ++i)
    text += std::to_string(i + 1) + "  " + log[i].call + "  " + log[i].exchange + "\r";
  return text + "\r> " + line;
}

std::string trimmed(const std::string& s) {
  const std::size_t from = s.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

// The sound open for the run, at the learner's speed as an accent: the
// speed box's and the edition stay the user's (the run sends in the
// international code by its own notes, a Japanese one too).
class RunSounding {
 public:
  RunSounding(int tempo, bool underConditions) {
    if (underConditions)
      setPlayConditions(conditions);
    else
      clearPlayConditions();
    OpenSound();
    SetVoiceAccent(1, tempo, 255, 1, 200);
  }
  ~RunSounding() {
    CloseSound();
    clearPlayConditions();
    SetVoiceAccent(1, settings.tempo, 255, 1, 200);  // the user's again
  }
  RunSounding(const RunSounding&) = delete;
  RunSounding& operator=(const RunSounding&) = delete;
};

bool runGoes = false;

// F1 and F5 typed, and REPEAT enabled for AGN?, only while the run goes:
// elsewhere F1 and F5 give nothing.
struct RunKeys {
  RunKeys() {
    platform::setRunKeys(true);
    platform::setEnabled(Control::Repeat, true);
    runGoes = true;
  }
  ~RunKeys() {
    runGoes = false;
    platform::setEnabled(Control::Repeat, false);
    platform::setRunKeys(false);
  }
  RunKeys(const RunKeys&) = delete;
  RunKeys& operator=(const RunKeys&) = delete;
};

struct AirOpen {
  explicit AirOpen(std::uint64_t seed) { airOpen(seed); }
  ~AirOpen() { airClose(); }
  AirOpen(const AirOpen&) = delete;
  AirOpen& operator=(const AirOpen&) = delete;
};

}  // namespace

bool pileupRunGoes() { return runGoes; }

std::string ownExchange(ExchangeKind kind, int serial, const CutNumbers& cut) {
  // The learner's own: 599 and the QSO's number, or a fixed zone or area.
  Exchange own = drawExchange(kind, serial, 1);
  for (ExchangeField& f : own.fields)
    if (f.name == "RST") f.value = "599";
  return sentExchange(own, cut);
}

void pileupRun(const PileupSettings& chosen, int language, std::uint64_t seed, PileupRunOutcome& outcome) {
  const std::string ownCall = chosen.ownCall.empty() ? defaultOwnCall(language) : chosen.ownCall;
  const int tempo = tempoForSpeed(chosen.speedLpm);
  const CutNumbers cut = cutNumbersOf(chosen.cut);
  outcome = {};
  const std::int64_t startMs = platform::monotonicMs();
  const std::int64_t endMs = startMs + static_cast<std::int64_t>(chosen.minutes) * 60000;
  {
    const RunSounding sounding(tempo, chosen.underConditions);
    const AirOpen air(seed);
    const RunKeys keys;
    PileupCallers callers({language, chosen.callers, chosen.speedLpm, chosen.kind, cut}, seed);
    callers.start();
    const auto send = [&](const std::string& text) {
      callers.hushAll();  // a station hears nothing while the learner sends, and waits
      sendOwn(text, tempo);
    };
    // What the stations really sent, and how long the run ran, however it ends.
    const auto finish = [&] {
      outcome.stations.clear();
      outcome.notWorked.clear();
      for (const PileupStation& s : callers.stations()) {
        outcome.stations.push_back({s.call, s.exchange, s.gaveExchange});
        if (s.slot >= 0 && !s.worked && !s.lastOver.empty()) outcome.notWorked.push_back(s.call);
      }
      outcome.ranSeconds = static_cast<int>(std::min<std::int64_t>(platform::monotonicMs(), endMs) - startMs) / 1000;
    };
    std::optional<OpenQso> open;
    std::string line;
    platform::setFontSize(Control::Display, kTypingPoints);
    try {
      for (;;) {
        platform::setText(Control::Status, statusLine(ownCall, static_cast<int>(outcome.log.size()), endMs - platform::monotonicMs()));
        platform::setText(Control::Display, displayText(outcome.log, line));
        if (!waitForKeyTicking(ownCall, static_cast<int>(outcome.log.size()), endMs)) break;  // the run's time is up
        const TypedKey key = waitTypedKey();
        if (key.code == keyEsc) {
          outcome.ended = true;
          silenceAtOnce();
          break;
        }
        if (key.code == keyF1) {
          open.reset();
          send("CQ TEST " + ownCall);
          callers.answerCq();
          continue;
        }
        if (key.code == keyF5 || key.code == '*') {
          send("AGN?");
          if (open) ++open->repeats;
          callers.repeat(open ? open->station : -1);
          continue;
        }
        if (key.code == keyEnter) {
          const std::string typed = trimmed(line);
          line.clear();
          if (typed.empty()) continue;
          if (typed.find(' ') == std::string::npos) {
            // A call, or a part of one: sent with the learner's exchange (a part alone).
            const bool partial = typed.find('?') != std::string::npos;
            send(partial ? typed : typed + " " + ownExchange(chosen.kind, static_cast<int>(outcome.log.size()) + 1, cut));
            const CallAnswer answer = callers.answerCall(typed);
            open = OpenQso{typed, answer.exchangeFrom, 0};
            continue;
          }
          if (!open) {  // an exchange, but no call sent to log it with
            platform::beep();
            continue;
          }
          const int atSeconds = static_cast<int>((platform::monotonicMs() - startMs) / 1000);
          outcome.log.push_back({open->call, typed, atSeconds, open->repeats});
          send("TU " + ownCall);
          if (open->station >= 0) callers.worked(open->station);
          open.reset();
          callers.answerCq();
          continue;
        }
        if (key.code == 8) {
          if (!line.empty()) line.pop_back();
          continue;
        }
        if (key.code > 127) {  // a kana: the pileup is letters, digits and signs
          platform::beep();
          continue;
        }
        const std::string keyIn = foldedAnswer(key.text, key.code);
        const char c = keyIn.empty() ? 0 : keyIn[0];
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '?' || c == ' ';
        if (!allowed || line.size() >= kLongestLine) {
          platform::beep();
          continue;
        }
        line += c;
      }
      if (!outcome.ended) waitUntilHeard(takeEscIfNext);  // the learner's last TU sounds out
    } catch (...) {
      outcome.ended = true;
      finish();
      throw;
    }
    finish();
  }
}

}  // namespace kl
