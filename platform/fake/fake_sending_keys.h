// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's sending keys on the fake platform: a test keys at
// virtual times, and the edge may reach the program late, as a busy window
// system delivers it, with its own time still the moment it was keyed.
#pragma once

#include <cstdint>

#include "seams/key_input.h"

namespace kl::fake {

// At `ms` the key goes down or up; it is handed on `lateMs` later.
void sendingKeyAt(std::int64_t ms, platform::SendingKey key, bool down, std::int64_t lateMs = 0);
// Whether a lesson is taking the window's sending keys now.
bool sendingKeysTaken();

}  // namespace kl::fake
