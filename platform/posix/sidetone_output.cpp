// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the sidetone's own stream is written.
#include "seams/sidetone_output.h"

namespace kl::platform {
namespace {
bool running = false;
}

AudioFormat startSidetoneOutput(AudioFill, void*) {
  running = true;
  AudioFormat f;
  f.silent = true;
  return f;
}
void stopSidetoneOutput() { running = false; }
bool sidetoneOutputRunning() { return running; }
AudioClock sidetoneClock() { return {}; }

}  // namespace kl::platform
