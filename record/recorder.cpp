// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recorder.h"

#include <cstdio>

#include "morse/settings.h"
#include "morse/sound_service.h"
#include "runtime/basic.h"
#include "platform/dialogs.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "platform/window.h"
#include "record/answers.h"

namespace kl {

RecorderState recorder;

void resetRecorder() { recorder = RecorderState{}; }

// The one box of a run that says the record cannot be used.
void recordFailed(const RecordFailure& failure) {
  recorder.db.reset();
  recorder.unwritten.clear();
  if (recorder.off) return;
  recorder.off = true;
  const std::string text = cp932FromUtf8(failure.what()) + "\r" +
                           sj("The lesson goes on; your answers are not recorded until KEYLARK is started again.");
  platform::messageBox(platform::WindowId::MainForm, sj("Practice record"), text, 0, 2);
}

namespace {

// The open record; nullptr, and the failure in `failure`, when it cannot
// be opened now.
sqlite3* openedRecord(std::optional<RecordFailure>& failure) {
  if (!recorder.db) {
    try {
      recorder.db = openRecord(recorder.path);
    } catch (const RecordFailure& why) {
      failure = why;
      return nullptr;
    }
  }
  return recorder.db.get();
}

}  // namespace

sqlite3* recordDatabase(bool* heldByOther) {
  if (heldByOther) *heldByOther = false;
  if (recorder.off || recorder.path.empty()) return nullptr;
  std::optional<RecordFailure> failure;
  sqlite3* db = openedRecord(failure);
  if (failure && !failure->locked) recordFailed(*failure);
  if (failure && failure->locked && heldByOther) *heldByOther = true;
  return db;
}

bool writeUnwrittenAnswers(bool lastTry) {
  if (recorder.off || recorder.path.empty()) recorder.unwritten.clear();
  if (recorder.unwritten.empty()) return true;
  std::optional<RecordFailure> failure;
  std::size_t written = 0;
  if (sqlite3* db = openedRecord(failure)) {
    try {
      for (; written < recorder.unwritten.size(); ++written) addAnswer(db, recorder.unwritten[written]);
    } catch (const RecordFailure& why) {
      failure = why;
    }
  }
  recorder.unwritten.erase(recorder.unwritten.begin(), recorder.unwritten.begin() + static_cast<std::ptrdiff_t>(written));
  if (!failure) return true;
  if (lastTry) {
    // The window is gone: only standard error can still say it.
    const std::size_t lost = recorder.unwritten.size();
    std::fprintf(stderr, "keylark: %zu answer%s not recorded: %s\n", lost, lost == 1 ? "" : "s", failure->what());
    recorder.unwritten.clear();
    return false;
  }
  if (!failure->locked) {
    recordFailed(*failure);
  } else if (recorder.unwritten.size() > kMostUnwrittenAnswers) {
    recordFailed(RecordFailure(std::string(failure->what()) + " (for " + std::to_string(recorder.unwritten.size()) +
                               " answers)"));
  }
  return recorder.unwritten.empty();
}

// By the output's audio clock. While it cannot tell (the output has just
// started or been woken), the moment CWCODE returned stands for it.
std::int64_t markEndAtSpeakerUs() {
  if (const std::optional<std::int64_t> heard = lastMarkHeardAtUs()) return *heard;
  return platform::monotonicUs();
}

std::string recordTimeText(const platform::LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

std::string recordDateText(const platform::LocalDateTime& t) { return recordTimeText(t).substr(0, 10); }

namespace {

void forgetQuestion() {
  recorder.replays = 0;
  recorder.markEndUs.reset();
}

}  // namespace

void recordPassStart() {
  forgetQuestion();
  recorder.language = settings.language;
}

void recordSounded() {
  recorder.markEndUs = markEndAtSpeakerUs();
  recorder.tempo = settings.tempo;
  recorder.commandsAtSounding = commandsTaken();
}

void recordReplay() { ++recorder.replays; }

std::optional<int> recordAnswer(const std::string& expected, const std::string& typed, bool right) {
  Answer answer;
  answer.answeredAt = recordTimeText(platform::localNow());
  answer.language = recorder.language;
  answer.tempo = recorder.tempo;
  answer.expected = expected.empty() ? 0 : static_cast<std::uint8_t>(expected[0]);
  answer.typed = typed.empty() ? 0 : static_cast<std::uint8_t>(typed[0]);
  answer.right = right;
  answer.replays = recorder.replays;
  const std::optional<std::int64_t> keyUs = platform::lastKeyTypedUs();
  // A command run between the sounding and the key (a menu, the progress
  // window) took some of that time: it was not all reaction, so none is kept.
  const bool undisturbed = commandsTaken() == recorder.commandsAtSounding;
  if (keyUs && recorder.markEndUs && undisturbed)
    answer.reactionMs = static_cast<int>(roundHalfAway(static_cast<double>(*keyUs - *recorder.markEndUs) / 1000));
  forgetQuestion();  // the next question starts afresh
  const std::optional<int> reactionMs = answer.reactionMs;
  if (recorder.off || recorder.path.empty()) return reactionMs;
  recorder.unwritten.push_back(std::move(answer));
  writeUnwrittenAnswers();
  return reactionMs;
}

}  // namespace kl
