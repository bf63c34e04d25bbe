// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recorder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "morse/settings.h"
#include "morse/sound_service.h"
#include "runtime/basic.h"
#include "platform/dialogs.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "platform/window.h"
#include "record/answer_journal.h"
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

namespace {

std::string journalName() { return std::filesystem::path(answerJournalPath(recorder.path)).filename().string(); }

std::string journalFault(const JournalFile& journal) { return answerJournalFault(journal, journalName()); }

// The journal's answers into the record, in one transaction, and the
// journal then removed (kept aside as NAME.damaged when some of its lines
// could not be read). Throws RecordFailure; a hold leaves the journal
// waiting. The note says what a user should know of it.
void writeJournal(sqlite3* db, std::string& note) {
  const std::string path = answerJournalPath(recorder.path);
  const JournalFile journal = readAnswerJournal(path);
  recorder.journalWaiting = false;
  if (journal.kind == JournalFile::None) return;
  if (const std::string fault = journalFault(journal); !fault.empty()) {
    note = fault + ": its answers are not recorded, and it is left as it is.";
    return;
  }
  recorder.journalWaiting = true;
  addAnswers(db, journal.text.answers);
  recorder.journalWaiting = false;
  std::error_code error;
  if (journal.text.damagedLines > 0) {
    std::filesystem::rename(path, path + ".damaged", error);
    const int lines = journal.text.damagedLines;
    note = std::to_string(lines) + (lines == 1 ? " line" : " lines") + " of " + journalName() +
           " could not be read; the " + std::to_string(journal.text.answers.size()) +
           " answers it held besides are recorded, and it is kept as " + journalName() + ".damaged.";
  } else {
    std::filesystem::remove(path, error);
  }
  if (error) note = journalName() + " cannot be removed (" + error.message() + "): its answers may be recorded twice.";
}

}  // namespace

bool writeUnwrittenAnswers() {
  if (recorder.off || recorder.path.empty()) recorder.unwritten.clear();
  if (recorder.off || recorder.path.empty() || (recorder.unwritten.empty() && !recorder.journalWaiting)) return true;
  std::optional<RecordFailure> failure;
  std::size_t written = 0;
  if (sqlite3* db = openedRecord(failure)) {
    try {
      // An earlier run's answers come before this run's.
      std::string note;
      if (recorder.journalWaiting) writeJournal(db, note);
      for (; written < recorder.unwritten.size(); ++written) addAnswer(db, recorder.unwritten[written]);
    } catch (const RecordFailure& why) {
      failure = why;
    }
  }
  recorder.unwritten.erase(recorder.unwritten.begin(), recorder.unwritten.begin() + static_cast<std::ptrdiff_t>(written));
  if (!failure) return true;
  if (!failure->locked) {
    recordFailed(*failure);
  } else if (recorder.unwritten.size() > kMostUnwrittenAnswers) {
    recordFailed(RecordFailure(std::string(failure->what()) + " (for " + std::to_string(recorder.unwritten.size()) +
                               " answers)"));
  }
  return recorder.unwritten.empty() && !recorder.journalWaiting;
}

KeptAnswers keepUnwrittenAnswers() {
  KeptAnswers kept;
  if (recorder.off || recorder.path.empty()) return kept;
  writeUnwrittenAnswers();
  if (recorder.off) return kept;  // the record itself failed: its box has said so
  const std::string path = answerJournalPath(recorder.path);
  if (!recorder.unwritten.empty()) {
    if (addToAnswerJournal(path, recorder.unwritten, &kept.reason)) {
      recorder.unwritten.clear();
      recorder.journalWaiting = true;
    } else {
      kept.lost = recorder.unwritten.size();
    }
  }
  if (recorder.journalWaiting) {
    const JournalFile journal = readAnswerJournal(path);
    if (journal.kind == JournalFile::Read) kept.waiting = journal.text.answers.size();
  }
  return kept;
}

std::string keptAnswersNote(const KeptAnswers& kept) {
  const auto answers = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " answer" : " answers"); };
  std::string note;
  if (kept.waiting > 0)
    note = answers(kept.waiting) + " could not be written to " +
           std::filesystem::path(recorder.path).filename().string() + " (another program holds it): kept in " +
           journalName() + ", " + (kept.waiting == 1 ? "it is" : "they are") + " recorded at the next start.";
  if (kept.lost > 0) {
    if (!note.empty()) note += "\r";
    note += answers(kept.lost) + " could not be recorded: " + kept.reason + ".";
  }
  return note;
}

std::string replayAnswerJournal() {
  if (recorder.off || recorder.path.empty()) return "";
  // Nothing is opened, let alone made, for a journal that is not there or
  // cannot be taken.
  const JournalFile journal = readAnswerJournal(answerJournalPath(recorder.path));
  if (journal.kind == JournalFile::None) return "";
  if (const std::string fault = journalFault(journal); !fault.empty())
    return fault + ": its answers are not recorded, and it is left as it is.";
  std::string note;
  std::optional<RecordFailure> failure;
  if (sqlite3* db = openedRecord(failure)) {
    try {
      writeJournal(db, note);
    } catch (const RecordFailure& why) {
      failure = why;
    }
  }
  if (failure && failure->locked) recorder.journalWaiting = true;  // written once the record is free
  if (failure && !failure->locked) recordFailed(*failure);  // the journal stays for a start that can use the record
  return note;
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

// ESC, Tab, Backspace and the other control characters: the lesson judges
// them, but they say nothing of what was heard.
bool answersNoCharacter(const std::string& typed) {
  const auto first = static_cast<unsigned char>(typed.empty() ? 0 : typed[0]);
  return first < 0x20 || first == 0x7F;
}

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
  // A key typed before the mark ended was no reaction to the whole character.
  if (keyUs && recorder.markEndUs && undisturbed && *keyUs >= *recorder.markEndUs)
    answer.reactionMs = static_cast<int>(roundHalfAway(static_cast<double>(*keyUs - *recorder.markEndUs) / 1000));
  forgetQuestion();  // the next question starts afresh
  const std::optional<int> reactionMs = answer.reactionMs;
  if (recorder.off || recorder.path.empty() || answersNoCharacter(typed)) return reactionMs;
  recorder.unwritten.push_back(std::move(answer));
  writeUnwrittenAnswers();
  return reactionMs;
}

}  // namespace kl
