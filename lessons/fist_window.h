// SPDX-License-Identifier: GPL-3.0-or-later
// The fist report of an item or a run in its own window, with its keying
// graph; from there the graph is saved as a PNG picture and the figures as
// a CSV table, each written as every file KEYLARK writes (whole, beside,
// then in the old one's place).
#pragma once

#include <string>
#include <vector>

#include "lessons/fist_report.h"

namespace kl {

// Until the window is closed. Returns the last save's outcome for the
// status line (CP932), "" when nothing was saved.
std::string showFistWindow(const std::string& title, const std::vector<DecodedCharacter>& keyed,
                           const FistReport& report);

}  // namespace kl
