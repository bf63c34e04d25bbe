// SPDX-License-Identifier: GPL-3.0-or-later
// The course's place kept in the practice record: read once a run per
// language, written as characters are added, copy blocks kept as they are
// scored. Without a usable record the course runs on in memory.
#pragma once

#include <cstdint>
#include <string>

#include "lessons/copy_score.h"
#include "lessons/course_rules.h"
#include "record/course_store.h"

namespace kl {

// Reads the course of `language` from the record if it was not yet read
// this run, with the learner's recent answers, and begins it (two
// characters, today) when it was never begun. A place the record holds but
// that does not make sense (a character out of the order, a gap, a date
// that is no date) is said so once in a box; the course then starts afresh
// and the record is left as it is. False, with nothing read or begun, while
// another program holds the record: the course must not start afresh over
// a place it could not see; call again once the record may be free.
bool loadCourse(int language);

// Why a stored place cannot be the course's, or "" when it can.
std::string coursePlaceFault(const StoredCourse& stored, int language);

// One judged answer of the course: into the rules' memory, and the
// character the gate adds written to the record (later, with whatever else
// waits, while another program holds it). Returns that character, or 0.
std::uint8_t courseAnswer(int language, const Outcome& outcome);

// The learner's own gate, kept with the place.
void setCourseGate(int language, const GateRule& gate);

// A scored copy block, kept in the record.
void recordCopyBlock(int language, const std::string& sent, const std::string& copied, const CopyScore& score);

// The text of the one box that says the course's place was damaged.
std::string damagedCourseText(const std::string& reason);

}  // namespace kl
