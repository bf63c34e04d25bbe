// SPDX-License-Identifier: GPL-3.0-or-later
// When a key or a mouse button moved, on monotonicUs's clock, taken from the
// window system's own stamp of the event rather than from when the program
// thread got to it.
//
// On X11 the stamp is the X server's time in ms; a Linux X server (Xorg,
// Xvfb, Xwayland) takes it from CLOCK_MONOTONIC, so it is monotonicUs's clock
// in ms, cut to 32 bits (it wraps every 49.7 days). An event whose stamp
// cannot be on that clock (later than now, or more than a second before it:
// another server's clock, a synthesized event) is taken as happening now.
#pragma once

#include <cstdint>

class QInputEvent;

namespace kl::platform::qt {

// The event's time [us, monotonicUs's clock].
std::int64_t keyEventTimeUs(const QInputEvent& event);

// The rule itself: a server stamp [ms, 32 bits of CLOCK_MONOTONIC] as
// monotonicUs, given the time now [us]; `nowUs` where the stamp is later than
// now or older than kLatestEventAgeMs.
inline constexpr std::int64_t kLatestEventAgeMs = 1000;  // [ms]
std::int64_t serverTimeToMonotonicUs(std::uint64_t serverMs, std::int64_t nowUs);

}  // namespace kl::platform::qt
