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

// Why a stored place cannot be the course's, or "" when it can.
std::string placeFault(const StoredCourse& stored, int language) {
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

// Writes through `write` unless the place is not kept; a failure turns the
// whole record off, as any other would.
template <class Write>
void keep(int language, Write&& write) {
  if (!course.keepsPlace[language == 2 ? 1 : 0]) return;
  sqlite3* db = recordDatabase();
  if (!db) return;
  try {
    write(db);
  } catch (const RecordFailure& failure) {
    recordFailed(failure);
  }
}

void writeCharacter(int language, std::size_t position) {
  const LearntCharacter& c = courseOf(language).learnt[position];
  keep(language, [&](sqlite3* db) {
    addCourseCharacter(db, language, {static_cast<int>(position), c.character, c.addedOn});
  });
}

}  // namespace

std::string damagedCourseText(const std::string& reason) {
  return sj("The course's place in keylark.db cannot be read (") + reason +
         sj(").\rThe course starts afresh; the record is left as it is.");
}

void loadCourse(int language) {
  const int at = language == 2 ? 1 : 0;
  if (course.loaded[at]) return;
  course.loaded[at] = true;
  CourseLanguage& place = courseOf(language);
  place = CourseLanguage{};
  course.keepsPlace[at] = false;
  if (sqlite3* db = recordDatabase()) {
    try {
      const StoredCourse stored = readCourse(db, language);
      const std::string fault = placeFault(stored, language);
      if (!fault.empty()) {
        platform::messageBox(platform::WindowId::MainForm, sj("Practice record"), damagedCourseText(fault), 0, 2);
      } else {
        for (const StoredCharacter& c : stored.learnt) place.learnt.push_back({c.character, c.addedOn});
        if (stored.gate) place.gate = GateRule{stored.gate->accuracyPercent, stored.gate->reactionLimitMs};
        course.keepsPlace[at] = true;
      }
      for (const RecentAnswer& a : recentAnswers(db, language, static_cast<int>(kHistoryAnswers)))
        remember(place.history, {a.expected, a.typed, a.right, a.reactionMs});
    } catch (const RecordFailure& failure) {
      recordFailed(failure);
      course.keepsPlace[at] = false;
    }
  }
  if (place.learnt.empty()) {
    beginCourse(language, today());
    for (std::size_t i = 0; i < place.learnt.size(); ++i) writeCharacter(language, i);
  }
}

std::uint8_t courseAnswer(int language, const Outcome& outcome) {
  const std::uint8_t added = courseAnswered(language, outcome, today());
  if (added) writeCharacter(language, courseOf(language).learnt.size() - 1);
  return added;
}

void setCourseGate(int language, const GateRule& gate) {
  courseOf(language).gate = gate;
  keep(language, [&](sqlite3* db) { writeCourseGate(db, language, {gate.accuracyPercent, gate.reactionLimitMs}); });
}

void recordCopyBlock(int language, const std::string& sent, const std::string& copied, const CopyScore& score) {
  keep(language, [&](sqlite3* db) {
    addCopyBlock(db, {recordTimeText(platform::localNow()), language, settings.tempo, sent, copied, score.right,
                      score.dropped, score.added, score.swapped});
  });
}

}  // namespace kl
