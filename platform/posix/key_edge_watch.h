// SPDX-License-Identifier: GPL-3.0-or-later
// Told of every key edge once the receiver has taken it, on the thread that
// handed it on: the sidetone's output sleeps while nothing sounds and wakes
// at the edge to sound it at once. It must only wake (a notify, no wait).
#pragma once

#include <atomic>

namespace kl::platform::posix {

using KeyEdgeWatcher = void (*)();
extern std::atomic<KeyEdgeWatcher> keyEdgeWatcher;

}  // namespace kl::platform::posix
