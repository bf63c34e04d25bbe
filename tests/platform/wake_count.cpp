// SPDX-License-Identifier: GPL-3.0-or-later
// postWake for the POSIX inputs' tests: counted.
#include "tests/platform/wake_count.h"

#include "seams/event_loop.h"

namespace kl::platform {
namespace testing {
std::atomic<int> wakesPosted{0};
}

void postWake() { ++testing::wakesPosted; }

}  // namespace kl::platform
