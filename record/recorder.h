// SPDX-License-Identifier: GPL-3.0-or-later
// The practice record as the typing lesson feeds it. The lesson calls these
// at its steps; they only watch: they never change what the lesson shows,
// sounds or waits for. A record that cannot be used is said so once in a box,
// and the rest of the run goes on without it. A record that another program
// holds for a while is not unusable: the answers are kept in memory and
// written, in order, as soon as it is free again.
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
// Returns the reaction kept [ms], empty when it is not known.
std::optional<int> recordAnswer(const std::string& expected, const std::string& typed, bool right);

// Says once a run, in a box, that the record cannot be used, and keeps
// nothing more in it this run.
void recordFailed(const RecordFailure& failure);

// Writes the answers kept while the record was held by another program.
// True when none is left unwritten. `lastTry`, at the end of the program:
// what still cannot be written is said on standard error and dropped.
bool writeUnwrittenAnswers(bool lastTry = false);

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
