// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs' news for the status line: what an input's own thread posts
// when its device went away, taken by the program thread with
// takeKeyInputNews (seams/key_input.h).
#pragma once

#include <string>

namespace kl::platform::posix {

// Thread-safe. Queues one news text (CP932) and wakes the program thread.
// An input posts once for each going-away and then closes, so the queue
// stays short; past kMostKeyInputNews the oldest is dropped.
void postKeyInputNews(std::string news);
constexpr int kMostKeyInputNews = 8;

// For tests: no news waiting.
void clearKeyInputNews();

}  // namespace kl::platform::posix
