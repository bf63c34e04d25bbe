// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/key_event_time.h"

#include <QInputEvent>

#include "seams/clock.h"

namespace kl::platform::qt {

std::int64_t serverTimeToMonotonicUs(std::uint64_t serverMs, std::int64_t nowUs) {
  const std::int64_t nowMs = nowUs / 1000;
  // Only the low 32 bits are the server's; the age is taken modulo 2^32, so a stamp from just before the server's
  // time wrapped is as old as it is; a stamp later than now comes out as an
  // age of nearly 2^32 ms and is refused with the old ones.
  const std::uint32_t ageMs = static_cast<std::uint32_t>(nowMs) - static_cast<std::uint32_t>(serverMs);
  if (ageMs > kLatestEventAgeMs) return nowUs;
  // The stamp is the start of its ms; the event happened in it, at most now.
  const std::int64_t atUs = (nowMs - ageMs) * 1000;
  return atUs < nowUs ? atUs : nowUs;
}

std::int64_t keyEventTimeUs(const QInputEvent& event) {
  return serverTimeToMonotonicUs(event.timestamp(), monotonicUs());
}

}  // namespace kl::platform::qt
