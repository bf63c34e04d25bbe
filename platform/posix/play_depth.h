// SPDX-License-Identifier: GPL-3.0-or-later
// How deep the receive output's device buffer is over a play. A play starts
// at the output's own buffer (64 ms: what a busy machine needs and still
// short enough for the display to follow the ear). Each time the sound
// server says the stream ran dry, the buffer doubles, up to kDeepestFrames,
// for the rest of the play (until the output goes idle and lets the device
// go): a machine that starved the stream once would starve it again, and a
// later display is better than a broken mark. The sidetone's stream never
// deepens: its latency is what it is for.
#pragma once

namespace kl::platform::posix {

struct PlayDepth {
  int frames = 0;          // the buffer asked for now [frames]
  int underflowsSeen = 0;  // the server's count of the stream's underflows, as last seen
};

inline constexpr int kDeepestFactor = 4;  // at most this many times the play's own buffer

// A play's start on a fresh stream: its own buffer, the server's count as it is.
PlayDepth startPlayDepth(int ownFrames, int underflows);

// After a write: `underflows` is the server's count for the stream now.
// Returns true when the buffer is to be deepened to `depth.frames`.
bool deepenOnUnderflow(PlayDepth& depth, int ownFrames, int underflows);

}  // namespace kl::platform::posix
