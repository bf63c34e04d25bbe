// SPDX-License-Identifier: GPL-3.0-or-later
// What the serial key makes of its modem lines, apart from the system calls:
// the lines' word as TIOCMGET gives it after each wake, in, the key's edges
// out. A contact closes its line to DTR or RTS, which the input raises, so
// an active line is a contact down.
//
// Contacts bounce: a line that has just moved is not listened to for
// kSerialBounceUs, then read again (serialSettleAtUs) and taken as it is
// then. The first movement is the edge, stamped when it came; a bounce after
// it gives nothing; a line that settles the other way within the time gives
// its edge at the moment it was first seen so.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "seams/key_input.h"

namespace kl::platform::posix {

constexpr std::int64_t kSerialBounceUs = 3000;  // [us]

// The TIOCM_ bit of a line.
int serialLineBit(SerialLine line);
// The lines TIOCMIWAIT waits on.
int serialWaitMask(const SerialKeyInput& input);

struct SerialLinesState {
  SerialKeyInput input;
  bool down[3] = {};                 // each KeyContact as last handed on
  bool armed[3] = {};                // its line has been seen at rest since the input opened
  std::int64_t quietUntilUs[3] = {};  // a line that moved is read again from here [us]
  std::optional<std::int64_t> heldBackSinceUs[3];  // seen the other way while quiet, since [us]
};

// The lines at open: a line already active (a paddle held, or a cable that
// ties the line to DTR) is listened to only once it has been seen at rest.
void startSerialLines(SerialLinesState& state, const SerialKeyInput& input, int wordAtOpen);
// The lines read at `atUs` [us] (after a wake, or at serialSettleAtUs):
// an edge for every contact whose line moved, appended to `edges`.
void takeSerialLines(SerialLinesState& state, int word, std::int64_t atUs, std::vector<KeyEdge>& edges);
// When the lines must be read again though none moves (a line seen the
// other way while quiet); empty when no read is owed.
std::optional<std::int64_t> serialSettleAtUs(const SerialLinesState& state);
// Up edges at `atUs` for every contact still down (the port went away).
void releaseSerialLines(SerialLinesState& state, std::int64_t atUs, std::vector<KeyEdge>& edges);

}  // namespace kl::platform::posix
