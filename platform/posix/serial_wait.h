// SPDX-License-Identifier: GPL-3.0-or-later
// The serial key's thread, over a table of the calls it makes of the port,
// so that a test can stand in for a driver: wait for the lines (TIOCMIWAIT),
// read them (TIOCMGET) and hand on what moved, until told to stop or the
// port goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/serial_lines.h"

namespace kl::platform::posix {

struct SerialWaitCalls {
  int (*wait)(int mask, void* user);   // until a line of `mask` moves: 0, or errno (EINTR: woken by the signal)
  int (*read)(int& word, void* user);  // the lines now: 0, or errno
  // The wake signal at `atUs` [us] (a bounced line to read again), or no
  // more (empty).
  void (*settleAt)(std::optional<std::int64_t> atUs, void* user);
  std::int64_t (*now)(void* user);     // [us, monotonicUs's clock]
  void (*hand)(const std::vector<KeyEdge>& edges, void* user);
  void* user;
};

// A driver whose wait returns at once though no line moved would keep the
// thread busy: after this many such wakes in a row it is taken as one that
// cannot wait (EINVAL).
constexpr int kMostIdleWakes = 100;

// Listens until `stopping` (0), or until the port goes: then every contact
// held is let go, the news for `device` posted, and the errno it went with
// returned.
int listenSerialLines(SerialLinesState& lines, const std::string& device, const std::atomic<bool>& stopping,
                      const SerialWaitCalls& calls);

}  // namespace kl::platform::posix
