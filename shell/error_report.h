// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide error report.
#pragma once

#include <string>

#include "runtime/failure.h"

namespace kl {

// Entered with a failure that no narrower handler took. Its rules, in order:
// a failure while start-up reads the settings file resumes start-up; a file
// to be read that does not exist (63) resumes; an open help window is closed
// and the program resumes; otherwise the report: three beeps, the error
// number and location in the main display, and the program ends at the next
// key typed into the main window. Returning means resume; the end is
// ProgramEnd.
void ERRORREPORT(const RunError& failure);

// The text the report shows (CP932).
std::string errorReportText(int number, int location);

// Hands a failure of the main flow's own step to the program-wide error
// handler (ERRORREPORT once start-up has set it); without one, the failure
// goes on up.
void reportFailure(const RunError& failure);

}  // namespace kl
