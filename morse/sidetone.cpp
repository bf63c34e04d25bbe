// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the sidetone is written: nothing sounds.
#include "morse/sidetone.h"

namespace kl {
namespace {
bool running = false;
}

void startSidetone(const SidetoneSetup&) { running = true; }
void stopSidetone() { running = false; }
bool sidetoneRunning() { return running; }
std::vector<KeyedMark> takeKeyedMarks() { return {}; }
bool sidetoneKeyDown() { return false; }
std::int64_t sidetoneDownSinceUs() { return 0; }
void resetSidetone() { running = false; }

}  // namespace kl
