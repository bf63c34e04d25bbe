// SPDX-License-Identifier: GPL-3.0-or-later
// The serial key's lines made edges.
#include "platform/posix/serial_lines.h"

#include <sys/ioctl.h>

#include <algorithm>

namespace kl::platform::posix {
namespace {

// The contacts listened to and their lines: a straight key's one contact is
// the dit line; a dah line that is the dit line is not listened to twice.
struct Listened {
  KeyContact contact;
  SerialLine line;
};
// `out` needs room for two; only as many entries as the returned count are filled in.
int listened(const SerialKeyInput& input, Listened out[2]) {
  if (input.straight) {
    out[0] = {KeyContact::Straight, input.dit};
    return 1;
  }
  out[0] = {KeyContact::Dit, input.dit};
  if (input.dah == input.dit) return 1;
  out[1] = {KeyContact::Dah, input.dah};
  return 2;
}

}  // namespace

int serialLineBit(SerialLine line) {
  switch (line) {
    case SerialLine::Cts: return TIOCM_CTS;
    case SerialLine::Dsr: return TIOCM_DSR;
    case SerialLine::Dcd: return TIOCM_CAR;
  }
  // A value outside the enumeration adds nothing to the wait mask and never reads as active.
  return 0;
}

int serialWaitMask(const SerialKeyInput& input) {
  Listened l[2];
  int mask = 0;
  for (int i = 0, n = listened(input, l); i < n; ++i) mask |= serialLineBit(l[i].line);
  return mask;
}

void startSerialLines(SerialLinesState& state, const SerialKeyInput& input, int wordAtOpen) {
  state = SerialLinesState{};
  state.input = input;
  Listened l[2];
  for (int i = 0, n = listened(input, l); i < n; ++i)
    state.armed[static_cast<int>(l[i].contact)] = (wordAtOpen & serialLineBit(l[i].line)) == 0;
}

void takeSerialLines(SerialLinesState& state, int word, std::int64_t atUs, std::vector<KeyEdge>& edges) {
  Listened l[2];
  for (int i = 0, n = listened(state.input, l); i < n; ++i) {
    const int c = static_cast<int>(l[i].contact);
    const bool active = (word & serialLineBit(l[i].line)) != 0;
    // A paddle held at open gives no edge, and neither does its release, which only arms the
    // contact; the next press is the first edge.
    if (!state.armed[c]) {
      state.armed[c] = !active;
      continue;
    }
    std::optional<std::int64_t>& heldBack = state.heldBackSinceUs[c];
    // After an edge at 10000 the contact is quiet until 13000. Seen the other way at 10400, it is
    // held back from then; seen back again at 10900, that is forgotten.
    if (atUs < state.quietUntilUs[c]) {
      if (active == state.down[c])
        heldBack.reset();
      else if (!heldBack)
        heldBack = atUs;
      continue;
    }
    if (active != state.down[c]) {
      // Still the other way at 13000, the line in that example gives its edge stamped 10400, not
      // 13000, and the new quiet time runs from the stamp, to 13400.
      const std::int64_t stampUs = heldBack.value_or(atUs);
      state.down[c] = active;
      state.quietUntilUs[c] = stampUs + kSerialBounceUs;
      edges.push_back(KeyEdge{l[i].contact, active, stampUs, KeySource::Serial});
    }
    heldBack.reset();
  }
}

// Takes the earliest end of quiet among contacts held back; a quiet contact with nothing held back
// needs no read of its own.
std::optional<std::int64_t> serialSettleAtUs(const SerialLinesState& state) {
  std::optional<std::int64_t> at;
  for (int c = 0; c < 3; ++c)
    if (state.heldBackSinceUs[c]) at = std::min(at.value_or(state.quietUntilUs[c]), state.quietUntilUs[c]);
  return at;
}

// Clearing `down` as each edge is made means a second call adds none.
void releaseSerialLines(SerialLinesState& state, std::int64_t atUs, std::vector<KeyEdge>& edges) {
  for (int c = 0; c < 3; ++c) {
    if (!state.down[c]) continue;
    state.down[c] = false;
    edges.push_back(KeyEdge{static_cast<KeyContact>(c), false, atUs, KeySource::Serial});
  }
}

}  // namespace kl::platform::posix
