// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/course_record.h"

#include <regex>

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
    if (c.character != static_cast<std::uint8_t>(order[i])) return "a character out of the course's order";
    if (!std::regex_match(c.addedOn, date)) return "a date that is no date";
  }
  if (stored.gate && (stored.gate->accuracyPercent < 1 || stored.gate->accuracyPercent > 100 ||
                      stored.gate->reactionLimitMs < 1))
    return "a gate out of range";
  return "";
}

namespace {

// Writes what the record does not hold yet: learnt characters, the gate,
// copy blocks, in that order. Another program's hold keeps the rest for the
// next try; any other failure turns the whole record off, as it would for
// an answer.
void writeUnwritten(int language) {
  const int at = language == 2 ? 1 : 0;
  if (!course.keepsPlace[at]) return;
  sqlite3* db = recordDatabase();
  if (!db) return;
  const CourseLanguage& place = courseOf(language);
  try {
    for (std::size_t& p = course.writtenLearnt[at]; p < place.learnt.size(); ++p)
      addCourseCharacter(db, language, {static_cast<int>(p), place.learnt[p].character, place.learnt[p].addedOn});
    if (course.gateUnwritten[at]) {
      writeCourseGate(db, language, {place.gate.accuracyPercent, place.gate.reactionLimitMs});
      course.gateUnwritten[at] = false;
    }
    std::vector<UnwrittenCopyBlock>& blocks = course.unwrittenBlocks;
    while (!blocks.empty()) {
      const UnwrittenCopyBlock& b = blocks.front();
      addCopyBlock(db, {b.copiedAt, b.language, b.tempo, b.sent, b.copied, b.score.right, b.score.dropped,
                        b.score.added, b.score.swapped});
      blocks.erase(blocks.begin());
    }
  } catch (const RecordFailure& failure) {
    if (!failure.locked) recordFailed(failure);
  }
}

}  // namespace

std::string damagedCourseText(const std::string& reason) {
  return sj("The course's place in keylark.db cannot be read (") + reason +
         sj(").\rThe course starts afresh; the record is left as it is.");
}

bool loadCourse(int language) {
  const int at = language == 2 ? 1 : 0;
  if (course.loaded[at]) return true;
  CourseLanguage read;
  bool keeps = false;
  std::size_t stored = 0;
  bool held = false;
  if (sqlite3* db = recordDatabase(&held)) {
    try {
      const StoredCourse place = readCourse(db, language);
      const std::string fault = coursePlaceFault(place, language);
      if (!fault.empty()) {
        platform::messageBox(platform::WindowId::MainForm, sj("Practice record"), damagedCourseText(fault), 0, 2);
      } else {
        for (const StoredCharacter& c : place.learnt) read.learnt.push_back({c.character, c.addedOn});
        if (place.gate) read.gate = GateRule{place.gate->accuracyPercent, place.gate->reactionLimitMs};
        keeps = true;
        stored = read.learnt.size();
      }
      for (const RecentAnswer& a : recentAnswers(db, language, static_cast<int>(kHistoryAnswers)))
        remember(read.history, {a.expected, a.typed, a.right, a.reactionMs});
    } catch (const RecordFailure& failure) {
      if (failure.locked) return false;  // nothing decided: the place is read once the record is free
      recordFailed(failure);
      keeps = false;
    }
  } else if (held) {
    return false;
  }
  // Answers still waiting for the record are the learner's newest.
  for (const Answer& a : recorder.unwritten)
    if ((a.language == 2 ? 2 : 1) == (language == 2 ? 2 : 1))
      remember(read.history, {a.expected, a.typed, a.right, a.reactionMs});
  course.loaded[at] = true;
  course.keepsPlace[at] = keeps;
  course.writtenLearnt[at] = stored;
  course.gateUnwritten[at] = false;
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
  courseOf(language).gate = gate;
  course.gateUnwritten[language == 2 ? 1 : 0] = true;
  writeUnwritten(language);
}

void recordCopyBlock(int language, const std::string& sent, const std::string& copied, const CopyScore& score) {
  if (!course.keepsPlace[language == 2 ? 1 : 0]) return;
  course.unwrittenBlocks.push_back({recordTimeText(platform::localNow()), language, settings.tempo, sent, copied,
                                    score});
  writeUnwritten(language);
}

}  // namespace kl
