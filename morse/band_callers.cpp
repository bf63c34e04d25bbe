// SPDX-License-Identifier: GPL-3.0-or-later
// The callers' rings and voices, as the program thread changes them (under
// the synthesizer's lock; the fill reads them in band_callers.h).
#include "morse/band_callers.h"

namespace kl {
namespace {

StationMark& markAt(BandCaller& caller, int k) { return caller.marks[(caller.first + k) % kCallerMarks]; }

}  // namespace

double callerFreeFrom(const BandCallers& callers, int slot, double gapFrames) {
  const BandCaller& caller = callers.callers[slot];
  double free = caller.lastEnd >= 0 ? caller.lastEnd + gapFrames : 0;
  // A voice taken over only once the last one is silent: the first rising
  // edge begins after that.
  if (caller.voiceWaits) free = std::max(free, caller.nextVoiceFrame + callers.edgeFrames / 2);
  return free;
}

int callerAppend(BandCallers& callers, int slot, const StationMark* marks, int count) {
  BandCaller& caller = callers.callers[slot];
  int taken = 0;
  for (; taken < count && caller.count < kCallerMarks; ++taken) {
    markAt(caller, caller.count) = marks[taken];
    ++caller.count;
    caller.lastEnd = marks[taken].end;
  }
  return taken;
}

void callerHush(BandCallers& callers, int slot, double nextFrame) {
  BandCaller& caller = callers.callers[slot];
  const double half = callers.edgeFrames / 2;
  while (caller.count > 0) {
    StationMark& last = markAt(caller, caller.count - 1);
    if (last.start - half < nextFrame) {
      // Begun: key up on the next fill's first frame plus half an edge, so
      // that the fall starts there (one already falling falls on).
      if (last.end + half > nextFrame) last.end = std::min(last.end, std::max(last.start, nextFrame + half));
      break;
    }
    --caller.count;
  }
  caller.lastEnd = caller.count > 0 ? markAt(caller, caller.count - 1).end : -1;
}

void callersHushAll(BandCallers& callers, double nextFrame) {
  for (int k = 0; k < kBandCallers; ++k) callerHush(callers, k, nextFrame);
}

void callerSetVoice(BandCallers& callers, int slot, const StationVoice& voice, double offsetHz, double nextFrame) {
  BandCaller& caller = callers.callers[slot];
  caller.offsetHz = offsetHz;
  caller.leaving = false;
  const double quietFrom = caller.count > 0 ? caller.lastEnd + callers.edgeFrames / 2 : nextFrame;
  if (!caller.on || quietFrom <= nextFrame) {
    caller.voice = voice;
    caller.voiceWaits = false;
  } else {
    caller.nextVoice = voice;
    caller.nextVoiceFrame = quietFrom;
    caller.voiceWaits = true;
  }
  caller.on = true;
}

bool callerKeyedAfter(const BandCallers& callers, int slot, double frame) {
  const BandCaller& caller = callers.callers[slot];
  return caller.on && caller.lastEnd >= 0 && caller.lastEnd + callers.edgeFrames / 2 > frame;
}

void callersShift(BandCallers& callers, double shift) {
  callers.frame += shift;
  for (BandCaller& caller : callers.callers) {
    for (int k = 0; k < caller.count; ++k) {
      markAt(caller, k).start += shift;
      markAt(caller, k).end += shift;
    }
    if (caller.lastEnd >= 0) caller.lastEnd += shift;
    if (caller.voiceWaits) caller.nextVoiceFrame += shift;
  }
}

}  // namespace kl
