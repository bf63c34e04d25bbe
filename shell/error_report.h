// The program-wide error report.
#pragma once

#include "platform/failure.h"

namespace kl {

// Entered with a failure that no narrower handler took. Shows the error
// number and location in the main display and returns to the main flow.
void ERRORREPORT(const RunError& failure);

// The text the report shows (CP932).
std::string errorReportText(int number, int location);

}  // namespace kl
