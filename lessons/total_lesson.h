// SPDX-License-Identifier: GPL-3.0-or-later
// What the total lesson lets others know while it runs.
#pragma once

#include <cstdint>

namespace kl {

// The tempo that is the user's own: settings.tempo, except while the total
// lesson drills at its fixed speed, when it is the tempo the lesson puts back
// at its end, or while a call of the callsign speed test sounds at its run's
// speed. Whatever stores the speed between runs (QUIT, chosen from the
// menu in the middle of the lesson) stores this one.
std::int16_t userTempo();

}  // namespace kl
