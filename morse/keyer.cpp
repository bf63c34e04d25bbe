// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the keyers are written: every contact keys straight.
#include "morse/keyer.h"

namespace kl {

double keyerUnitFrames(int lettersPerMinute, int sampleRate) {
  return lettersPerMinute > 0 ? 6.0 * sampleRate / lettersPerMinute : 0;
}

void Keyer::reset(KeyerKind kind, const KeyerTiming& timing) {
  *this = Keyer{};
  kind_ = kind;
  timing_ = timing;
  unitFrames_ = keyerUnitFrames(timing.lettersPerMinute, timing.sampleRate);
}

void Keyer::contact(platform::KeyContact, bool down, std::int64_t frame) {
  straightHeld_ = down;
  at_ = frame > at_ ? frame : at_;
}

void Keyer::run(std::int64_t untilFrame, std::vector<KeyedEdge>& edges) {
  if (straightHeld_ != soundDown_) {
    soundDown_ = straightHeld_;
    edges.push_back(KeyedEdge{soundDown_, static_cast<double>(at_), false});
  }
  if (untilFrame > at_) at_ = untilFrame;
}

bool Keyer::keyDown() const { return soundDown_; }
bool Keyer::idle() const { return !straightHeld_ && !soundDown_; }

}  // namespace kl
