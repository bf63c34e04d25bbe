// SPDX-License-Identifier: GPL-3.0-or-later
// The pileup's callers in the band: stations that the lesson keys (through
// morse/air.h), each with its own voice and fist, mixed into the band's air
// like the other stations, through the receiver's filter. The program thread
// hands over their marks ahead, under the synthesizer's lock; the fill only
// reads them, so nothing here allocates while it plays.
//
// Frames are the output's running count, the synthesizer's own.
#pragma once

#include <algorithm>
#include <cstdint>

#include "morse/band_random.h"
#include "morse/station_keying.h"
#include "morse/station_voice.h"
#include "runtime/key_edge.h"

namespace kl {

constexpr int kBandCallers = 6;     // slots (kMostCallers of morse/air.h)
constexpr int kCallerMarks = 1024;  // marks a caller holds ahead: some 40 s of calling at 100 letters/min

struct BandCaller {
  bool on = false;          // on the air: mixed at every frame
  bool leaving = false;     // taken off: off once its last mark has fallen
  double offsetHz = 0;      // [Hz] from the wanted tone
  StationVoice voice;
  // A caller set in a slot whose last caller is still falling quiet takes
  // the voice over once that one is silent.
  bool voiceWaits = false;
  StationVoice nextVoice;
  double nextVoiceFrame = 0;  // [frames]
  // Its marks in order, a ring; a mark leaves it once its falling edge has
  // been mixed.
  StationMark marks[kCallerMarks];
  int first = 0, count = 0;
  double lastEnd = -1;      // where its last mark ends; -1 none yet [frames]
};

struct BandCallers {
  bool open = false;        // the air is open: the band is mixed while it is
  double edgeFrames = 0;    // the marks' edge, 0 to full [frames]
  double frame = 0;         // the frame mixed next
  double reservePower = 0;  // the headroom the band keeps for the callers [power, as the band counts it]
  BandCaller callers[kBandCallers];
};

// --- the program thread, under the synthesizer's lock -------------------------
// The first frame from which a caller in `slot` may key without running into
// what it keys now or into the fall of the one before it [frames].
double callerFreeFrom(const BandCallers& callers, int slot, double gapFrames);
// Appends `marks` (in order, from `firstFree` on) to the caller's ring, as
// many as fit; returns how many did.
int callerAppend(BandCallers& callers, int slot, const StationMark* marks, int count);
// Drops what the caller has not begun to key by `nextFrame` (the next fill's
// first frame); a mark sounding is keyed up there, so that it falls along its
// edge from that fill on.
void callerHush(BandCallers& callers, int slot, double nextFrame);
// Every caller hushed so (everything silenced at once, morse/sound_service.h).
void callersHushAll(BandCallers& callers, double nextFrame);
// A new voice for the slot: at once when it is quiet at `nextFrame`, else
// once the caller there has fallen quiet (hush it first).
void callerSetVoice(BandCallers& callers, int slot, const StationVoice& voice, double offsetHz, double nextFrame);
// True while the caller's last mark keyed has not fallen by `frame`.
bool callerKeyedAfter(const BandCallers& callers, int slot, double frame);
// The output's frame count jumped by `shift` frames (a restarted output): the
// marks move with the synthesizer's notes.
void callersShift(BandCallers& callers, double shift);

// --- the fill ------------------------------------------------------------------
inline double callerKeyLevel(BandCaller& caller, double t, double width, double& sinceKeyDown) {
  const double half = width / 2;
  while (caller.count > 0 && caller.marks[caller.first].end + half <= t) {
    caller.first = (caller.first + 1) % kCallerMarks;
    --caller.count;
  }
  if (caller.count == 0) return 0;
  const StationMark& mark = caller.marks[caller.first];
  sinceKeyDown = t - mark.start;
  double level = keyedLevel(t, mark.start, mark.end, width);
  // A human fist may start the next mark within the last one's fall.
  if (caller.count > 1) {
    const StationMark& next = caller.marks[(caller.first + 1) % kCallerMarks];
    if (next.start - half < t) {
      level += keyedLevel(t, next.start, next.end, width);
      if (t >= next.start) sinceKeyDown = t - next.start;
    }
  }
  return std::min(level, 1.0);
}

// Adds each caller's next sample to `air`.
inline void callersNext(BandCallers& callers, BandRandom& random, double& air) {
  const double t = callers.frame;
  callers.frame += 1;
  for (BandCaller& caller : callers.callers) {
    if (!caller.on) continue;
    if (caller.voiceWaits && t >= caller.nextVoiceFrame) {
      caller.voice = caller.nextVoice;
      caller.voiceWaits = false;
    }
    double sinceKeyDown = 0;
    const double key = callerKeyLevel(caller, t, callers.edgeFrames, sinceKeyDown);
    air += voiceNext(caller.voice, key, sinceKeyDown, random);
    if (caller.leaving && caller.count == 0 && !caller.voiceWaits) caller.on = false;
  }
}

}  // namespace kl
