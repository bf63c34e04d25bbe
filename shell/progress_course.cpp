// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progress_course.h"

#include <algorithm>
#include <cstdint>

#include "lessons/course_display.h"
#include "lessons/course_order.h"
#include "lessons/course_record.h"
#include "lessons/course_rules.h"
#include "lessons/course_state.h"
#include "lessons/shown_form.h"
#include "record/course_store.h"
#include "record/recorder.h"
#include "record/statistics.h"
#include "runtime/text.h"

namespace kl {
namespace {

const char* languageName(int language) { return language == 2 ? "JAPANESE" : "ENGLISH"; }

std::string shown(std::uint8_t c, int language) { return shownForm(std::string(1, static_cast<char>(c)), language); }

// A character's last answers, as the course's rules take them.
platform::ProgressCourseRow rowOf(const LearntCharacter& c, const AnswerHistory& history, int language) {
  platform::ProgressCourseRow row;
  row.character = shown(c.character, language);
  row.addedOn = c.addedOn;
  std::vector<int> reactions;
  for (auto a = history.rbegin(); a != history.rend() && row.answers < kCharacterAnswers; ++a) {
    if (a->expected != c.character) continue;
    ++row.answers;
    if (!a->right) continue;
    ++row.right;
    if (a->reactionMs) reactions.push_back(*a->reactionMs);
  }
  std::sort(reactions.begin(), reactions.end());
  row.medianReactionMs = medianOf(reactions);
  return row;
}

std::string neverBegun(int language) {
  return std::string("The ") + languageName(language) + " course has not begun." + "\r" +
         "Choose MENU > \"8:COURSE\": it starts with two characters and adds the next one when you know them.";
}

std::string reactionText(const std::optional<int>& ms) { return ms ? std::to_string(*ms) + " ms" : std::string("-"); }

// The learnt set, the newest and the older character that holds the course
// against the gate, and what comes next.
std::string gateStateText(const platform::ProgressCourse& c, const GateRule& rule, const std::string& newest) {
  std::string text = std::to_string(c.learnt.size()) + " characters learnt.  Last " + std::to_string(kGateAnswers) +
                     " answers: " + std::to_string(c.gateRight) + " of " + std::to_string(c.gateAnswers) + " right (" +
                     std::to_string(c.accuracyPercent) + " % needed).\r";
  const std::string needed = c.newestAnswers < kNewestLeastAnswers
                                 ? std::to_string(kNewestLeastAnswers) + " answers needed"
                                 : std::to_string(newestRightNeeded(c.newestAnswers, rule)) + " needed";
  text += "Newest " + newest + ": " + std::to_string(c.newestRight) + " of its last " + std::to_string(c.newestAnswers) +
          " right (" + needed + "), median reaction " + reactionText(c.newestMedianMs) + " (under " +
          std::to_string(c.reactionLimitMs) + " ms needed)" + (c.newestKnown ? ": known" : "") + ".\r";
  if (!c.holding.empty())
    text += "\"" + c.holding + "\" holds the course: " + std::to_string(c.holdingRight) + " of its last " +
            std::to_string(c.holdingAnswers) + " right (" + std::to_string(olderRightNeeded(c.holdingAnswers, rule)) +
            " needed); it is asked more until then.\r";
  if (c.next.empty()) return text + "Every character of the course is learnt.";
  if (c.gateHolds) return text + "The gate holds: the next answer adds " + c.next + ".";
  return text + "Next to learn: " + c.next + ".";
}

}  // namespace

platform::ProgressCourse progressCourse(sqlite3* db, int language) {
  platform::ProgressCourse view;
  view.characterAnswers = kCharacterAnswers;
  view.gateAnswersNeeded = kGateAnswers;
  view.newestAnswersNeeded = kNewestLeastAnswers;
  view.lowestAccuracyPercent = kLowestGateAccuracyPercent;
  view.lowestReactionLimitMs = kLowestReactionLimitMs;
  view.highestReactionLimitMs = kHighestReactionLimitMs;

  CourseLanguage place;
  if (courseOf(language).loaded) {
    place = courseOf(language);
    view.gateEditable = place.keepsPlace || recorder.off || recorder.path.empty();  // kept, or only in memory anyway
  } else if (db) {
    const StoredCourse stored = readCourse(db, language);
    if (const std::string fault = coursePlaceFault(stored, language); !fault.empty()) {
      view.notice = "The course's place in keylark.db cannot be read (" + fault + ")." + "\r" +
                    "\"8:COURSE\" starts afresh; the record is left as it is.";
    } else {
      for (const StoredCharacter& c : stored.learnt) place.learnt.push_back(c.learnt);
      if (stored.gate) place.gate = *stored.gate;
      for (const Outcome& a : recentAnswers(db, language, static_cast<int>(kHistoryAnswers))) remember(place.history, a);
      view.gateEditable = !place.learnt.empty();
    }
  }
  view.accuracyPercent = place.gate.accuracyPercent;
  view.reactionLimitMs = place.gate.reactionLimitMs;
  if (place.learnt.empty()) {
    if (view.notice.empty()) view.notice = neverBegun(language);
    return view;
  }
  for (const LearntCharacter& c : place.learnt) view.learnt.push_back(rowOf(c, place.history, language));
  const std::string& order = courseOrder(language);
  if (place.learnt.size() < order.size()) view.next = shown(static_cast<std::uint8_t>(order[place.learnt.size()]), language);
  const GateFigures figures = gateFigures(learntText(place), place.history, place.gate);
  view.gateAnswers = figures.answers;
  view.gateRight = figures.right;
  view.newestAnswers = figures.newestAnswers;
  view.newestRight = figures.newestRight;
  view.newestMedianMs = figures.newestMedianMs;
  view.newestKnown = newestKnown(figures, place.gate);
  view.gateHolds = gateHolds(figures, place.gate);
  if (figures.holding) view.holding = shown(figures.holding, language);
  view.holdingAnswers = figures.holdingAnswers;
  view.holdingRight = figures.holdingRight;
  view.gateState = gateStateText(view, place.gate, quotedCharacter(place.learnt.back().character, language));
  return view;
}

std::string setGateFromProgress(int language, int accuracyPercent, int reactionLimitMs) {
  if (accuracyPercent < kLowestGateAccuracyPercent || accuracyPercent > 100 ||
      reactionLimitMs < kLowestReactionLimitMs || reactionLimitMs > kHighestReactionLimitMs)
    return "The gate takes " + std::to_string(kLowestGateAccuracyPercent) + " to 100 % and " +
           std::to_string(kLowestReactionLimitMs) + " to " + std::to_string(kHighestReactionLimitMs) +
           " ms; it is left as it was.";
  if (!loadCourse(language))
    return std::string("The practice record is held by another program; the gate is left as it was.");
  setCourseGate(language, GateRule{accuracyPercent, reactionLimitMs});
  return std::string("The gate of the ") + languageName(language) + " course: " + std::to_string(accuracyPercent) +
         " % right and a median reaction under " + std::to_string(reactionLimitMs) + " ms.";
}

}  // namespace kl
