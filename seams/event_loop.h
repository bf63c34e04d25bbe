// SPDX-License-Identifier: GPL-3.0-or-later
// The lowest seam of the event model: handle window events, and block until
// something happens. Everything else (the dispatcher, the waits) is built on
// these in runtime.h and is the same for every platform.
#pragma once

#include <cstdint>
#include <optional>

namespace kl::platform {

// Handles every pending window event, then, if nothing new arrived, blocks
// until a window event, a queued command or key, a wake-up posted by
// `postWake`, or `deadlineMs` (monotonicMs time) if given. Never busy-polls.
void pumpEvents(std::optional<std::int64_t> deadlineMs);

// Thread-safe: makes a blocked pumpEvents return (the audio thread calls it
// when a voice queue drains).
void postWake();

// True once the main window has been closed by the window system.
bool endRequested();

}  // namespace kl::platform
