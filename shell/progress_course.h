// SPDX-License-Identifier: GPL-3.0-or-later
// The course's part of the progress window: the characters learnt with
// their dates and figures, and where the learner stands at the gate; and
// the gate set from the window.
#pragma once

#include <string>

#include "seams/progress_window.h"

struct sqlite3;

namespace kl {

// The course of `language` as the window shows it: the place the course
// holds in memory when it was read this run (with what still waits for the
// record), else the one in the record `db` (nullptr: there is none).
// Throws RecordFailure.
platform::ProgressCourse progressCourse(sqlite3* db, int language);

// Sets the gate of `language`'s course; returns the status line that says
// what was done (CP932).
std::string setGateFromProgress(int language, int accuracyPercent, int reactionLimitMs);

}  // namespace kl
