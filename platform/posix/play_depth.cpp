// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/play_depth.h"

#include <algorithm>

namespace kl::platform::posix {

PlayDepth startPlayDepth(int ownFrames, int underflows) { return {ownFrames, underflows}; }

bool deepenOnUnderflow(PlayDepth& depth, int ownFrames, int underflows) {
  if (underflows <= depth.underflowsSeen) return false;
  depth.underflowsSeen = underflows;
  const int deeper = std::min(depth.frames * 2, ownFrames * kDeepestFactor);
  if (deeper <= depth.frames) return false;
  depth.frames = deeper;
  return true;
}

}  // namespace kl::platform::posix
