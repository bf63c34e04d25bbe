// SPDX-License-Identifier: GPL-3.0-or-later
// The answers that could not be written to the record before the program
// ended (another program held it), kept in a small text file beside it and
// written to the record, in order, at the next start. One answer a line,
// under a first line that names the format and its version:
//
//   KEYLARK answers 1
//   2027-01-03 21:04:05 1 140 69 69 1 0 412
//   2027-01-03 21:04:07 2 140 177 178 0 2 -
//
// local date and time, language, tempo, the CP932 bytes asked and typed,
// right (1) or wrong (0), replays, and the reaction [ms] or "-" when unknown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "record/answers.h"

namespace kl {

// Beside the record: "keylark.db" keeps its waiting answers in
// "keylark.db.waiting" (SQLite's own files end in -journal, -wal and -shm).
std::string answerJournalPath(const std::string& recordPath);

// Far more than kMostUnwrittenAnswers lines; a file larger than this is none of ours.
constexpr std::size_t kMostJournalBytes = 8u << 20;  // [bytes]

constexpr int kAnswerJournalVersion = 1;

// What a journal's bytes hold.
struct JournalText {
  enum Kind { Answers, NewerVersion, NotAJournal } kind = Answers;
  std::vector<Answer> answers;  // the lines that could be read, in order
  int damagedLines = 0;         // lines that are no answer (cut short, changed by hand)
};
JournalText parseAnswerJournal(std::string_view bytes);

// The journal's first line, and one answer's line (with its line end).
std::string answerJournalHeader();
std::string answerJournalLine(const Answer& answer);

// A journal file read: its answers, or why it cannot be used; the file
// itself is never changed here.
struct JournalFile {
  enum Kind { None, Read, NotRegular, TooBig, Unreadable } kind = None;
  JournalText text;     // when Read
  std::string bytes;    // when Read: the file as it is
  std::string reason;   // UTF-8, when Unreadable
};
// Never blocks: a named pipe, a device or a folder is NotRegular, unopened.
JournalFile readAnswerJournal(const std::string& path);

// Why the journal read cannot be taken or added to, in UTF-8 and naming
// it; "" when it can (or there is none).
std::string answerJournalFault(const JournalFile& journal, const std::string& name);

// Adds `answers` to the journal at `path` (made when there is none), flushed
// to the disk: the whole file is written beside it and put in its place in
// one step, so that a failure leaves the journal as it was. False, with the
// reason in UTF-8, when they cannot be kept (the folder cannot be written, the
// name is not a regular file, or the journal there is not one this version
// may add to).
bool addToAnswerJournal(const std::string& path, const std::vector<Answer>& answers, std::string* reason);

}  // namespace kl
