// SPDX-License-Identifier: GPL-3.0-or-later
// The keyers as one machine: an element (a dit or a dah) is its mark and the
// one unit of gap after it; at the gap's end the keyer looks at the paddles
// and its memories and starts the next element on that very frame, or goes
// idle. A paddle pressed while idle starts its element at once.
#include "morse/keyer.h"

#include <cmath>
#include <limits>
#include <utility>

namespace kl {
namespace {

constexpr int kNone = 0, kDit = 1, kDah = 2;
constexpr double kDefaultWeight = 3.0;  // dah : dit when the one asked for cannot be used
constexpr std::uint8_t bitOf(platform::KeyContact c) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(c));
}
int opposite(int element) { return element == kDit ? kDah : kDit; }

}  // namespace

double keyerUnitFrames(int lettersPerMinute, int sampleRate) {
  return lettersPerMinute > 0 ? 6.0 * sampleRate / lettersPerMinute : 0;
}

void Keyer::reset(KeyerKind kind, const KeyerTiming& timing) {
  // Keep the edges' store, so that a keyer reset on an audio thread allocates nothing.
  std::vector<KeyedEdge> store = std::move(early_);
  store.clear();
  *this = Keyer{};
  early_ = std::move(store);
  if (early_.capacity() < 16) early_.reserve(16);
  kind_ = kind;
  timing_ = timing;
  if (timing_.sampleRate <= 0) timing_.sampleRate = 48000;
  if (timing_.lettersPerMinute < 1) timing_.lettersPerMinute = 1;
  if (!(timing_.weight > 0) || !std::isfinite(timing_.weight)) timing_.weight = kDefaultWeight;
  unitFrames_ = keyerUnitFrames(timing_.lettersPerMinute, timing_.sampleRate);
}

bool Keyer::held(int element) const { return element == kDit ? ditHeld_ : dahHeld_; }

double Keyer::markFrames(int element) const { return element == kDah ? timing_.weight * unitFrames_ : unitFrames_; }

// The sound is down while an element's mark sounds or a straight contact is
// held; an edge is made wherever that changes.
void Keyer::emitIfChanged(double frame, bool automatic, std::vector<KeyedEdge>& edges) {
  const bool down = markOn_ || straightHeld_ != 0;
  if (down == soundDown_) return;
  soundDown_ = down;
  edges.push_back(KeyedEdge{down, frame, automatic});
}

void Keyer::startElement(int element, double frame) {
  element_ = element;
  elementStart_ = frame;
  elementEnd_ = frame + markFrames(element) + unitFrames_;
  markOn_ = true;
  squeezedDuring_ = ditHeld_ && dahHeld_;
  (element == kDit ? ditMemory_ : dahMemory_) = false;
}

// What follows the element that has just ended, its gap included.
int Keyer::nextElement() const {
  const int last = element_;
  const int other = opposite(last);
  const bool otherRemembered = other == kDit ? ditMemory_ : dahMemory_;
  switch (kind_) {
    case KeyerKind::Straight:
      return kNone;
    case KeyerKind::Bug:
      return ditHeld_ ? kDit : kNone;
    case KeyerKind::IambicA:
    case KeyerKind::IambicB:
      if (otherRemembered || held(other)) return other;
      if (held(last)) return last;
      if (kind_ == KeyerKind::IambicB && squeezedDuring_) return other;
      return kNone;
    case KeyerKind::Ultimatic:
      if (ditHeld_ && dahHeld_) return lastPressed_;
      if (otherRemembered) return other;
      if (ditHeld_) return kDit;
      if (dahHeld_) return kDah;
      return kNone;
  }
  return kNone;
}

void Keyer::contact(platform::KeyContact contact, bool down, std::int64_t frame) {
  if (frame > at_) run(frame, early_);
  const double now = static_cast<double>(at_);
  const bool asStraight = kind_ == KeyerKind::Straight || contact == platform::KeyContact::Straight ||
                          (kind_ == KeyerKind::Bug && contact == platform::KeyContact::Dah);
  if (asStraight) {
    straightHeld_ = down ? (straightHeld_ | bitOf(contact)) : (straightHeld_ & ~bitOf(contact));
    emitIfChanged(now, false, early_);
    return;
  }
  const int paddle = contact == platform::KeyContact::Dit ? kDit : kDah;
  bool& isHeld = paddle == kDit ? ditHeld_ : dahHeld_;
  if (isHeld == down) return;  // a repeated edge changes nothing
  isHeld = down;
  if (!down) return;
  lastPressed_ = paddle;
  if (element_ == kNone) {
    startElement(paddle, now);
    emitIfChanged(now, true, early_);
    return;
  }
  if (paddle != element_ && kind_ != KeyerKind::Bug) (paddle == kDit ? ditMemory_ : dahMemory_) = true;
  if (ditHeld_ && dahHeld_) squeezedDuring_ = true;
}

void Keyer::run(std::int64_t untilFrame, std::vector<KeyedEdge>& edges) {
  if (&edges != &early_ && !early_.empty()) {
    edges.insert(edges.end(), early_.begin(), early_.end());
    early_.clear();
  }
  const double until = static_cast<double>(untilFrame);
  while (element_ != kNone) {
    const double markEnd = elementStart_ + markFrames(element_);
    if (markOn_) {
      if (!(markEnd < until)) break;
      markOn_ = false;
      emitIfChanged(markEnd, true, edges);
      continue;
    }
    if (!(elementEnd_ < until)) break;
    const double at = elementEnd_;
    const int next = nextElement();
    if (next == kNone) {
      element_ = kNone;
      ditMemory_ = dahMemory_ = false;
      squeezedDuring_ = false;
      break;
    }
    startElement(next, at);
    emitIfChanged(at, true, edges);
  }
  if (untilFrame > at_) at_ = untilFrame;
}

bool Keyer::keyDown() const { return soundDown_; }

bool Keyer::idle() const {
  return element_ == kNone && straightHeld_ == 0 && !ditHeld_ && !dahHeld_ && !ditMemory_ && !dahMemory_;
}

}  // namespace kl
