// SPDX-License-Identifier: GPL-3.0-or-later
// The practice record as the typing lesson feeds it. The lesson calls these
// at its steps; they only watch: they never change what the lesson shows,
// sounds or waits for. A record that cannot be used is said so once in a box,
// and the rest of the run goes on without it. A record that another program
// holds for a while is not unusable: the answers are kept in memory and
// written, in order, as soon as it is free again; when the program ends
// before then, they are kept in a journal beside it (record/answer_journal.h)
// and written at the next start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "record/answers.h"
#include "record/record_db.h"

namespace kl {

// In the working folder, beside para.ini.
constexpr const char* kRecordFileName = "keylark.db";

// Answers kept while another program holds the record, at most: far more than
// a day of practice, a few megabytes.
constexpr std::size_t kMostUnwrittenAnswers = 100000;

struct RecorderState {
  std::string path;                       // "" keeps no record; start-up sets kRecordFileName
  RecordDb db;                            // opened with the first answer kept
  bool off = false;                       // failed once this run: said so, keeps nothing more
  std::vector<Answer> unwritten;          // answers not yet in the file (another program held it), oldest first
  int replays = 0;                        // "*" replays of the current question
  std::optional<std::int64_t> markEndUs;  // [us, monotonic] end of the question's last mark at the speaker
  int language = 1;                       // the language of the pass's questions
  int tempo = 0;                          // the tempo the question last sounded at
  long commandsAtSounding = 0;            // commandsTaken() when it sounded
  bool journalWaiting = false;            // the journal beside the record holds answers it has not
};

extern RecorderState recorder;

// Closes the database and forgets everything (for tests and the record's own users).
void resetRecorder();

// A new pass of questions begins, in the current language: no replays yet.
void recordPassStart();
// The question's character has just sounded (CWCODE has returned).
void recordSounded();
// The user typed "*": the question sounds again.
void recordReplay();
// A judged answer (right or wrong): kept with the time, language, tempo,
// replays and the reaction from the end of the last sounding to the key the
// lesson read last. `expected` and `typed` are one CP932 character each.
// Returns the reaction kept [ms], empty when it is not known: a command ran
// in between, or the key came before the mark had ended (that is no
// reaction to it). A control character typed (ESC, Tab, Backspace) answers
// no character: it is judged by the lesson, but not kept.
std::optional<int> recordAnswer(const std::string& expected, const std::string& typed, bool right);

// Says once a run, in a box, that the record cannot be used, and keeps
// nothing more in it this run.
void recordFailed(const RecordFailure& failure);

// Writes the answers kept while the record was held by another program,
// those of an earlier run's journal first. True when none is left unwritten.
bool writeUnwrittenAnswers();

// Where the answers that were not written ended up, at QUIT or at the end
// of the program.
struct KeptAnswers {
  std::size_t waiting = 0;  // in the journal, for the next start
  std::size_t lost = 0;     // neither written nor kept
  std::string reason;       // UTF-8: why they were lost
};
// One last try to write them; what still cannot be written is added to
// the journal beside the record, to be written at the next start.
KeptAnswers keepUnwrittenAnswers();
// What the QUIT box adds after its text about them, in UTF-8; "" when every
// answer is in the record.
std::string keptAnswersNote(const KeptAnswers& kept);

// At start-up: the answers an earlier run left in the journal are written
// to the record, in order, and the journal removed. While another program
// holds the record they wait, and are written before the next answer. The
// note (UTF-8) for one box when something about the journal must be said
// (it is not a journal of this version, or part of it could not be read);
// "" otherwise.
std::string replayAnswerJournal();

// The lesson's open record, opened at the first answer; on failure says so
// once and gives nothing from then on. (The progress window opens a
// connection of its own, so that looking never turns the record off.)
// While another program holds the file it gives nothing for now, says
// nothing, and sets `*heldByOther` when given.
sqlite3* recordDatabase(bool* heldByOther = nullptr);

// When the last mark of the character just sounded ended at the speaker
// [us, monotonicUs's clock].
std::int64_t markEndAtSpeakerUs();

// "YYYY-MM-DD HH:MM:SS" and "YYYY-MM-DD" of a local time.
std::string recordTimeText(const platform::LocalDateTime& t);
std::string recordDateText(const platform::LocalDateTime& t);

}  // namespace kl
