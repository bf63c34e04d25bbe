// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window: what the practice record says about the learner, for
// one language over one period. The program builds the figures (CP932 texts,
// characters as the main display shows them) and hands them over whole; the
// window shows them and only queues what the user asks for, which the program
// takes with takeProgressRequest while it waits. It is modal: the main window
// takes no clicks or keys while it is open.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kl::platform {

struct ProgressCharacterRow {
  std::string character;                 // CP932, as the main display shows it
  int answers = 0;
  int right = 0;
  std::optional<int> medianReactionMs;   // [ms]
};

struct ProgressConfusionRow {
  std::string heard, typed;              // CP932, as shown
  int count = 0;
};

struct ProgressDayRow {
  int year = 0, month = 0, day = 0;      // local date
  int answers = 0;
  int right = 0;
  std::optional<int> medianReactionMs;   // [ms]
};

// A character of the course, with its figures over its last answers.
struct ProgressCourseRow {
  std::string character;                 // CP932, as shown
  std::string addedOn;                   // "YYYY-MM-DD", the day it was added
  int answers = 0;                       // its last answers, at most ProgressCourse::characterAnswers
  int right = 0;
  std::optional<int> medianReactionMs;   // [ms] of the right ones
};

// The course of the language shown: where it stands and its gate.
struct ProgressCourse {
  // When not empty, shown in place of the course's figures: it was never
  // begun, or its place cannot be read (CP932; CR breaks lines).
  std::string notice;
  std::vector<ProgressCourseRow> learnt;  // in the order learnt, the newest last
  int characterAnswers = 0;               // the answers of each character its figures are taken over
  std::string next;                       // CP932, as shown: the character the gate adds next; "" at the end
  // The gate: over the last `gateAnswersNeeded` answers of the learnt set,
  // and the newest character's last answers, at least `newestAnswersNeeded`.
  int gateAnswers = 0, gateRight = 0, gateAnswersNeeded = 0;
  int newestAnswers = 0, newestRight = 0, newestAnswersNeeded = 0;
  std::optional<int> newestMedianMs;      // [ms] of the newest's right answers
  int accuracyPercent = 0;                // [%] the gate asks for
  int reactionLimitMs = 0;                // [ms] the newest's median must be below
  bool newestKnown = false, gateHolds = false;
  std::string holding;                    // CP932, as shown: an older character that holds the course; "" for none
  int holdingAnswers = 0, holdingRight = 0;
  // Where the learner stands at the gate, in words (CP932; CR breaks lines).
  std::string gateState;
  bool gateEditable = false;              // the learner may set the gate now
  int lowestAccuracyPercent = 0, highestReactionLimitMs = 0, lowestReactionLimitMs = 0;  // what it takes
};

// A run of the callsign speed test among the best.
struct ProgressCallsignRun {
  std::string startedAt;                 // "YYYY-MM-DD HH:MM:SS"
  int score = 0;
  int topLpm = 0;                        // [letters/min]
  int calls = 0, right = 0;
};
struct ProgressCallsignDay {
  int year = 0, month = 0, day = 0;      // local date
  int topLpm = 0;                        // [letters/min] the fastest call copied right
};
struct ProgressMissedCall {
  std::string call;                      // ASCII
  int sent = 0, missed = 0;
};
// The callsign speed test in the language shown, over all the record.
struct ProgressCallsigns {
  std::string notice;                    // when not empty, shown in place of the figures (CP932)
  std::vector<ProgressCallsignRun> best; // highest score first
  std::vector<ProgressCallsignDay> days; // oldest first
  std::vector<ProgressMissedCall> missed;  // most missed first
};

// Sending on the key in the language shown, over all the record.
struct ProgressSentCharacter {
  std::string character;                 // CP932
  int sends = 0;                         // of its last 20
  int rightPercent = 0;                  // [%] of those decoded as meant
  int spreadPercent = 0;                 // [%] the largest spread of one of its marks or gaps
  bool sendable = false;                 // by the sending gate
  bool learnt = false;                   // in the course's learnt set
};
struct ProgressSendConfusion {
  std::string intended, decoded;         // CP932
  int count = 0;
  std::string cause;                     // "dit gap swallowed"
};
struct ProgressSendDay {
  int year = 0, month = 0, day = 0;      // local date
  double lettersPerMinute = 0;           // the mean speed sent
  double dahDitRatio = 0;                // mean dah over mean dit
};
struct ProgressSending {
  std::string notice;                    // when not empty, shown in place of the figures (CP932)
  std::vector<ProgressSentCharacter> characters;  // the learnt set in the course's order, then the others
  std::vector<ProgressSendConfusion> confusions;  // most frequent first, at most ten
  std::vector<ProgressSendDay> days;     // oldest first
  int gateAccuracyPercent = 90;          // the sending gate: [%] of the last sends right,
  int gateSpreadLimitPercent = 25;       // and [%] the largest spread below it
  bool gateEditable = false;             // there is a record to keep it in
};

// PILEUP in the language shown, over all the record.
struct ProgressPileupRun {
  std::string startedAt;                 // "YYYY-MM-DD HH:MM:SS"
  int right = 0, logged = 0;             // QSOs
  double ratePerHour = 0;                // right QSOs an hour of the run
  int callers = 0;                       // the most calling at once, as set
  int ranSeconds = 0;                    // [s]
  int bustedCalls = 0, bustedExchanges = 0, notInLog = 0, duplicates = 0;
};
struct ProgressPileupDay {
  int year = 0, month = 0, day = 0;      // local date
  double ratePerHour = 0;                // right QSOs an hour of all that day's runs
};
struct ProgressBustedCall {
  std::string call;                      // ASCII, as the station sent it
  int logged = 0, busted = 0;
};
struct ProgressPileup {
  std::string notice;                    // when not empty, shown in place of the figures (CP932)
  std::vector<ProgressPileupRun> best;   // highest rate first
  std::vector<ProgressPileupDay> days;   // oldest first
  std::vector<ProgressBustedCall> busted;  // most busted first
};

enum ProgressPeriod { periodToday = 0, periodLast7Days = 1, periodAll = 2 };

struct ProgressView {
  int language = 1;                      // 1 ENGLISH, 2 JAPANESE: the choice shown
  int period = periodAll;
  int answers = 0;                       // in the language and period
  // When not empty, shown in place of the figures: how to fill an empty
  // record, or why the record cannot be read (CP932; CR breaks lines).
  std::string notice;
  std::vector<ProgressCharacterRow> characters;
  std::vector<ProgressConfusionRow> confusions;  // most frequent first
  std::vector<ProgressDayRow> days;              // oldest first
  std::string cramLetters;               // CP932, as shown; what the cram button enters
  bool cramEnabled = false;
  std::string cramNote;                  // CP932; beside the cram button (why it is greyed)
  bool exportEnabled = false;
  std::string status;                    // CP932; the last export's result, or ""
  ProgressCourse course;                 // of `language`, whatever the period
  ProgressCallsigns callsigns;           // of `language`, whatever the period
  ProgressSending sending;               // of `language`, whatever the period
  ProgressPileup pileup;                 // of `language`, whatever the period
};

enum class ProgressAction { Close, Choose, Cram, Export, SetGate, SetSendGate };

struct ProgressRequest {
  ProgressAction action = ProgressAction::Close;
  int language = 1;                      // Choose: the language and period chosen
  int period = periodAll;
  int accuracyPercent = 0;               // SetGate: the course's new gate [%] and [ms]
  int reactionLimitMs = 0;               // SetSendGate: the sending gate's [%] right (accuracyPercent)
  int spreadLimitPercent = 0;            // and its largest spread [%]
};

// Opens the window with the view, or shows the new view in the open window.
void showProgressWindow(const ProgressView& view);
bool progressWindowOpen();
void closeProgressWindow();
// What the user asked for, oldest first; closing the window by its frame
// gives Close.
std::optional<ProgressRequest> takeProgressRequest();

// The save dialog of the CSV export, over the progress window: the chosen
// path (native bytes), or nothing on Cancel. Asks before replacing a file.
std::optional<std::string> exportFileDialog(const std::string& suggestedName);

}  // namespace kl::platform
