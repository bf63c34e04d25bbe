// SPDX-License-Identifier: GPL-3.0-or-later
// keylark-export has no window and no event loop: it renders offline on its
// one thread and never waits for the sound. The synthesizer it shares with
// the trainer still names the event loop's wake-up, so the tool links this
// windowless stand-in for the seam instead of the Qt one.
#include <stdexcept>

#include "seams/event_loop.h"

namespace kl::platform {

void pumpEvents(std::optional<std::int64_t>) {
  // Nothing could ever end a wait here.
  throw std::logic_error("keylark-export has no event loop to wait in");
}

void postWake() {}

bool endRequested() { return false; }

}  // namespace kl::platform
