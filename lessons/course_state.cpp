// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/course_state.h"

#include "lessons/course_order.h"
#include "runtime/basic.h"

namespace kl {

CourseState course;

void resetCourse() { course = CourseState{}; }

CourseLanguage& courseOf(int language) { return language == 2 ? course.japanese : course.english; }

std::string learntText(const CourseLanguage& place) {
  std::string text;
  for (const LearntCharacter& c : place.learnt) text += static_cast<char>(c.character);
  return text;
}

void beginCourse(int language, const std::string& today) {
  CourseLanguage& place = courseOf(language);
  if (!place.learnt.empty()) return;
  const std::string& order = courseOrder(language);
  for (int i = 0; i < kCourseFirstCharacters; ++i)
    place.learnt.push_back({static_cast<std::uint8_t>(order[static_cast<std::size_t>(i)]), today});
}

std::uint8_t nextQuestion(int language) {
  const CourseLanguage& place = courseOf(language);
  const std::string learnt = learntText(place);
  const std::uint8_t picked =
      pickByWeight(learnt, questionWeights(learnt, place.history, course.previous, place.gate), rnd());
  course.previous = picked;
  return picked;
}

std::uint8_t courseAnswered(int language, const Outcome& outcome, const std::string& today) {
  CourseLanguage& place = courseOf(language);
  remember(place.history, outcome);
  const std::string& order = courseOrder(language);
  if (place.learnt.size() >= order.size()) return 0;  // the whole order is learnt
  if (!gateHolds(gateFigures(learntText(place), place.history, place.gate), place.gate)) return 0;
  const auto added = static_cast<std::uint8_t>(order[place.learnt.size()]);
  place.learnt.push_back({added, today});
  return added;
}

}  // namespace kl
