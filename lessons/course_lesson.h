// SPDX-License-Identifier: GPL-3.0-or-later
// 8: COURSE, the lesson the main loop enters in mode 8.
#pragma once

#include <cstdint>

namespace kl {

// How often a copy block comes between the questions [ms of the course].
constexpr std::int64_t kCopyBlockEveryMs = 3 * 60 * 1000;

// Reads the keyboard itself until Enter; ends through endLesson().
void COURSELESSON();

// For the drills over the course's learnt set: a character the gate has just
// added, heard three times with its display before it is asked; and the
// course's place read from the record, waited for while another program
// holds it (Enter or Esc leaves the lesson meanwhile).
void introduceCourseCharacter(std::uint8_t character);
void waitForCoursePlace(int language);

}  // namespace kl
