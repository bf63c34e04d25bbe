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
  if (recorder.off) return;
  recorder.off = true;
  const std::string text = cp932FromUtf8(failure.what()) + "\r" +
                           sj("The lesson goes on; your answers are not recorded until KEYLARK is started again.");
  platform::messageBox(platform::WindowId::MainForm, sj("Practice record"), text, 0, 2);
}

sqlite3* recordDatabase() {
  if (recorder.off || recorder.path.empty()) return nullptr;
  if (!recorder.db) {
    try {
      recorder.db = openRecord(recorder.path);
    } catch (const RecordFailure& failure) {
      recordFailed(failure);
      return nullptr;
    }
  }
  return recorder.db.get();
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
  sqlite3* db = recordDatabase();
  if (!db) return answer.reactionMs;
  try {
    addAnswer(db, answer);
  } catch (const RecordFailure& failure) {
    recordFailed(failure);
  }
  return answer.reactionMs;
}

}  // namespace kl
