// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX inputs' tests link no window layer: postWake only counts here.
#pragma once

#include <atomic>

namespace kl::platform::testing {

extern std::atomic<int> wakesPosted;

}  // namespace kl::platform::testing
