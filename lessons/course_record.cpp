// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/course_record.h"

#include <optional>
#include <regex>
#include <vector>

#include "lessons/course_order.h"
#include "lessons/course_state.h"
#include "morse/settings.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "record/course_store.h"
#include "record/record_db.h"
#include "record/recorder.h"
#include "runtime/text.h"

namespace kl {
namespace {

std::string today() { return recordDateText(platform::localNow()); }

}  // namespace

std::string coursePlaceFault(const StoredCourse& stored, int language) {
  const std::string& order = courseOrder(language);
  static const std::regex date("[0-9]{4}-[0-9]{2}-[0-9]{2}");
  if (stored.learnt.size() > order.size()) return "more characters than the course has";
  for (std::size_t i = 0; i < stored.learnt.size(); ++i) {
    const StoredCharacter& c = stored.learnt[i];
    if (c.position != static_cast<int>(i)) return "a character is missing";
    if (c.learnt.character != static_cast<std::uint8_t>(order[i])) return "a character out of the course's order";
    if (!std::regex_match(c.learnt.addedOn, date)) return "a date that is no date";
  }
  if (stored.gate && (stored.gate->accuracyPercent < 1 || stored.gate->accuracyPercent > 100 ||
                      stored.gate->reactionLimitMs < 1))
    return "a gate out of range";
  return "";
}

namespace {

// SQLite's own words, without the file's name that the failure begins with.
std::string sqliteReason(const RecordFailure& failure) {
  const std::string what = failure.what();
  const std::size_t colon = what.find(": ");
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

// A place that cannot be written is not a broken record: the answers go on
// being recorded, and the course goes on in memory. Said once.
void placeUnwritable(int language, const std::string& reason) {
  courseOf(language).keepsPlace = false;
  std::erase_if(course.unwrittenBlocks, [language](const CopyBlockRow& b) { return b.language == language; });
  platform::messageBox(platform::WindowId::MainForm, sj("Practice record"),
                       sj("The course's place in keylark.db cannot be written (") + reason +
                           sj(").\rThe course goes on without saving its place; your answers are still recorded."),
                       0, 2);
}

// The course's tables that the record lacks (dropped by hand or by another
// tool) made again, empty, and said once: what the record still holds of
// the place goes on from there, and is kept again. True when one was made.
bool restoreCourseTables(sqlite3* db) {
  std::vector<std::string> made;
  try {
    made = restoreMissingTables(db);
  } catch (const RecordFailure&) {
    return false;  // the failure that led here is said instead
  }
  if (made.empty()) return false;
  std::string names;
  for (const std::string& table : made) names += (names.empty() ? "" : ", ") + table;
  platform::messageBox(platform::WindowId::MainForm, sj("Practice record"),
                       sj("keylark.db had lost the course's ") + (made.size() == 1 ? "table " : "tables ") + names +
                           sj(": made again, empty.\rThe course goes on from what the record still holds."),
                       0, 2);
  return true;
}

// Another program (a second KEYLARK on the same file) wrote the place
// first: it is read again and taken. Both follow the one order, so the two
// agree as far as the shorter goes; the longer holds, with the record's
// dates. False, with the reason, when what the record holds is no place.
bool takeStoredPlace(sqlite3* db, int language, std::string& why) {
  const StoredCourse stored = readCourse(db, language);
  why = coursePlaceFault(stored, language);
  if (!why.empty()) return false;
  CourseLanguage& place = courseOf(language);
  for (std::size_t i = 0; i < stored.learnt.size(); ++i) {
    const LearntCharacter& c = stored.learnt[i].learnt;
    if (i < place.learnt.size())
      place.learnt[i] = c;
    else
      place.learnt.push_back(c);
  }
  place.writtenLearnt = stored.learnt.size();
  return true;
}

// Writes what the record does not hold yet: learnt characters, the gate,
// copy blocks, in that order. Throws RecordFailure.
void writePlace(sqlite3* db, int language) {
  CourseLanguage& place = courseOf(language);
  for (std::size_t& p = place.writtenLearnt; p < place.learnt.size(); ++p)
    addCourseCharacter(db, language, {static_cast<int>(p), place.learnt[p]});
  if (place.gateUnwritten) {
    writeCourseGate(db, language, place.gate);
    place.gateUnwritten = false;
  }
  std::vector<CopyBlockRow>& blocks = course.unwrittenBlocks;
  while (!blocks.empty()) {
    addCopyBlock(db, blocks.front());
    blocks.erase(blocks.begin());
  }
}

// Another program's hold keeps the rest for the next try. A place that
// another program wrote meanwhile is taken and the rest written after it;
// any other failure leaves the place unsaved, never the answers unrecorded.
void writeUnwritten(int language) {
  if (!courseOf(language).keepsPlace) return;
  sqlite3* db = recordDatabase();
  if (!db) return;
  try {
    try {
      writePlace(db, language);
    } catch (const RecordFailure& failure) {
      if (failure.locked) return;
      restoreCourseTables(db);
      std::string why;
      if (!takeStoredPlace(db, language, why)) return placeUnwritable(language, why);
      writePlace(db, language);
    }
  } catch (const RecordFailure& failure) {
    if (!failure.locked) placeUnwritable(language, sqliteReason(failure));
  }
}

}  // namespace

std::string damagedCourseText(const std::string& reason) {
  return sj("The course's place in keylark.db cannot be read (") + reason +
         sj(").\rThe course starts afresh; the record is left as it is.");
}

bool loadCourse(int language) {
  if (courseOf(language).loaded) return true;
  CourseLanguage read;
  bool keeps = false;
  std::size_t stored = 0;
  bool held = false;
  if (sqlite3* db = recordDatabase(&held)) {
    std::optional<StoredCourse> place;
    try {
      try {
        place = readCourse(db, language);
      } catch (const RecordFailure& failure) {
        if (failure.locked || !restoreCourseTables(db)) throw;
        place = readCourse(db, language);
      }
    } catch (const RecordFailure& failure) {
      if (failure.locked) return false;  // nothing decided: the place is read once the record is free
      // A course table unreadable: a damaged place, not a damaged record;
      // the answers are still recorded.
      platform::messageBox(platform::WindowId::MainForm, sj("Practice record"),
                           damagedCourseText(sqliteReason(failure)), 0, 2);
    }
    if (place) {
      const std::string fault = coursePlaceFault(*place, language);
      if (!fault.empty()) {
        platform::messageBox(platform::WindowId::MainForm, sj("Practice record"), damagedCourseText(fault), 0, 2);
      } else {
        for (const StoredCharacter& c : place->learnt) read.learnt.push_back(c.learnt);
        if (place->gate) read.gate = *place->gate;
        keeps = true;
        stored = read.learnt.size();
      }
    }
    try {
      for (const Outcome& a : recentAnswers(db, language, static_cast<int>(kHistoryAnswers))) remember(read.history, a);
    } catch (const RecordFailure& failure) {
      if (failure.locked) return false;
      recordFailed(failure);  // the answers themselves cannot be read
      keeps = false;
    }
  } else if (held) {
    return false;
  }
  // Answers still waiting for the record are the learner's newest.
  for (const Answer& a : recorder.unwritten)
    if ((a.language == 2 ? 2 : 1) == (language == 2 ? 2 : 1))
      remember(read.history, a);
  read.loaded = true;
  read.keepsPlace = keeps;
  read.writtenLearnt = stored;
  read.gateUnwritten = false;
  courseOf(language) = std::move(read);
  if (courseOf(language).learnt.empty()) beginCourse(language, today());
  writeUnwritten(language);
  return true;
}

std::uint8_t courseAnswer(int language, const Outcome& outcome) {
  const std::uint8_t added = courseAnswered(language, outcome, today());
  writeUnwritten(language);  // the new character, and whatever a hold kept back
  return added;
}

void setCourseGate(int language, const GateRule& gate) {
  CourseLanguage& place = courseOf(language);
  place.gate = gate;
  place.gateUnwritten = true;
  writeUnwritten(language);
}

void recordCopyBlock(int language, const std::string& sent, const std::string& copied, const CopyScore& score) {
  if (!courseOf(language).keepsPlace) return;
  course.unwrittenBlocks.push_back({recordTimeText(platform::localNow()), language, settings.tempo, sent, copied,
                                    score});
  writeUnwritten(language);
}

}  // namespace kl
