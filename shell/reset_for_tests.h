// SPDX-License-Identifier: GPL-3.0-or-later
// One call that puts the whole program back to its state before start-up, for
// the tests: every fixture calls it first.
#pragma once

namespace kl {

// Every program-wide value (settings, lesson state, sentence store, the
// shell's own), the dispatcher (handlers, error handler, depth), the sound
// service, the random generator and the window layer (on the fake platform
// also its clock, script, files and audio).
void resetForTests();

}  // namespace kl
