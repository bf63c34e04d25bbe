// SPDX-License-Identifier: GPL-3.0-or-later
// QSO COPY's part of the practice record: every QSO sounded, its questions
// and the answers typed, each judged; kept like the course's copy blocks.
#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace kl {

// The record's tables for the drill, one step of the record's schema.
extern const char* const kQsoTablesSql;
extern const char* const kQsoTables[2];

// One question asked after a QSO and the answer typed to it.
struct QsoAnswerRow {
  std::string key;       // the fact asked after: "name", "qth", "rst", ...
  std::string question;  // CP932, as asked
  std::string expected;  // CP932, as sent
  std::string typed;     // CP932, as judged (capitals, single blanks)
  bool right = false;
};

// One QSO copied: what was sent and how, and the questions answered (fewer
// than planned when Esc left the questions early).
struct QsoCopyRow {
  std::string copiedAt;    // local time "YYYY-MM-DD HH:MM:SS"; recordQsoCopy fills it in
  int language = 1;        // 1 ENGLISH, 2 JAPANESE
  std::string sent;        // CP932, the whole QSO as sounded
  int speedLpm = 0;        // [letters/min] the characters' speed
  int effectiveLpm = 0;    // [letters/min] the overall speed; 0 off (the characters' speed)
  bool underConditions = false;
  int repeats = 0;         // times the QSO was sounded again
  int questionsPlanned = 0;
  std::vector<QsoAnswerRow> answers;
};

// Appends one, its answers with it. Throws RecordFailure.
void addQsoCopy(sqlite3* db, const QsoCopyRow& copy);
// Every one, oldest first, its answers in the order asked. Throws RecordFailure.
std::vector<QsoCopyRow> qsoCopies(sqlite3* db);

// Keeps a copied QSO in the lesson's record: at once, or, while another
// program holds the record, with the next row that can be written (in
// memory until then). Nothing when the record is off.
void recordQsoCopy(QsoCopyRow copy);
// For tests: forgets the rows not yet written.
void resetQsoStore();

}  // namespace kl
