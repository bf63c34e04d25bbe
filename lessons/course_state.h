// SPDX-License-Identifier: GPL-3.0-or-later
// The course's place: per language the characters learnt, each with the day
// it was added, the gate the learner has set, and the learner's recent
// answers the rules read. Program-wide; one call resets it for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lessons/course_rules.h"
#include "record/course_store.h"

namespace kl {

// The course of one language: its place, and how the record stands with it.
struct CourseLanguage {
  std::vector<LearntCharacter> learnt;  // in the course's order; empty before the course was begun
  GateRule gate;
  AnswerHistory history;                // this language's recent answers, oldest first
  bool loaded = false;                  // the place was read from the record this run
  bool keepsPlace = false;              // the place is written to the record (not when it was found damaged)
  // What another program's hold on the record kept from being written; it
  // is written, in order, as soon as the record is free again.
  std::size_t writtenLearnt = 0;        // the learnt characters the record holds
  bool gateUnwritten = false;           // the gate was changed and not yet written
};

struct CourseState {
  CourseLanguage english, japanese;  // courseOf(language) picks one
  std::uint8_t previous = 0;         // the character asked last, 0 before the first question
  // Copy blocks another program's hold kept from being written, oldest first.
  std::vector<CopyBlockRow> unwrittenBlocks;
};

extern CourseState course;

void resetCourse();

// The course of `language` (2 JAPANESE, any other ENGLISH).
CourseLanguage& courseOf(int language);

// The learnt set as CP932 text, in the order learnt (newest last).
std::string learntText(const CourseLanguage& place);

// Begins the course of `language` if it was never begun: its first
// characters, added `today`.
void beginCourse(int language, const std::string& today);

// The next question of `language`, drawn with rnd() by the weights.
std::uint8_t nextQuestion(int language);

// Takes one judged answer into the course of `language` and adds the next
// character of the order, dated `today`, when the gate now holds. Returns
// the character added, or 0.
std::uint8_t courseAnswered(int language, const Outcome& outcome, const std::string& today);

}  // namespace kl
