// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesizer's state and its steps, shared by the live sound service and
// the offline renders (morse/ only).
//
// Positions are frames on the output's own running count. The program thread
// appends and stops; the audio thread fills. Both hold `mutex` only for the
// few microseconds a step takes, and the fill allocates nothing.
#pragma once

#include <cstdint>
#include <mutex>

#include "morse/band.h"
#include "morse/conditions.h"
#include "runtime/audio_mutex.h"

#include "morse/voice_note.h"

namespace kl {

// A note with the accent it was queued under.
struct QueuedNote {
  VoiceNote note;
  int tempo = 140;   // tempo in force when it was queued
  int volume = 255;  // 0..255
};

struct ScheduledNote {
  double startFrame = 0;      // ideal key-down (or start of a rest) [frames]
  double endFrame = 0;        // ideal key-up (or end of a rest) [frames]
  double cyclesPerFrame = 0;  // tone frequency / sample rate; 0 for a rest
  float amplitude = 0;        // peak level of the mark; 0 for a rest
  bool beep = false;          // a beep queued in turn (synthAppendBeep): sounds, but is no mark of the text
};

constexpr int kSynthCapacity = 1024;  // notes in play at once; one character needs at most 36

struct Synth {
  AudioMutex mutex;  // shared with the real-time audio thread
  int sampleRate = 0;            // [Hz]; 0 until the output runs (the fill is silent)
  double riseSeconds = 0.005;    // edge width, 0 to full [s]; kRampSeconds unless the conditions say otherwise
  double rampFrames = 0;         // edge width [frames]
  int drainFrames = 0;           // the drain margin beyond half an edge [frames]
  int leadInFrames = 0;          // half an edge, rounded up [frames]
  int drainMarginFrames = 0;     // a queue counts as drained this close to its end [frames]
  double lastMarkEnd = -1;       // where the last scheduled mark ends; -1 none yet [frames]
  double beepEnd = -1;           // where the last scheduled beep ends; -1 none yet [frames]
  std::int64_t nextFrame = 0;    // first frame of the next fill
  double queueEnd = 0;           // where the last scheduled note ends [frames]
  ScheduledNote ring[kSynthCapacity];
  int first = 0;                 // ring index of the oldest note
  int count = 0;                 // notes in the ring
  double phase = 0;              // oscillator phase [cycles, 0..1)
  double cyclesPerFrame = 0;     // oscillator frequency [cycles per frame]
  bool drainOwed = false;        // a started queue has not yet been reported drained
  bool wakeOnDrain = true;       // the live synthesizer wakes the program thread
  // Silenced, and what the output held not yet dropped: a fill from an
  // earlier frame renders the silence again from there (the frame the
  // device plays next), so that a mark falls at the speaker, not a buffer
  // later after a cut.
  bool silencePending = false;
  int keptFrames = 0;            // rendered notes are kept this long for it [frames]
  Band band;                     // the band mixed in under the conditions
  // Where the last mark queued under the band dies away, once the band is
  // fading out: its filter takes them until then [frames].
  double bandMarksEnd = -1;
};

// The length of a queued note, its added silence included [frames].
double queuedNoteFrames(const QueuedNote& queued, int sampleRate);

// Starts mixing the band of `conditions` (nothing when none is heard on the
// band), drawn from `seed`, fading in from the next fill; and fades it out.
void synthStartBand(Synth& synth, const Conditions& conditions, std::uint64_t seed);
void synthStopBand(Synth& synth);
// How much later than their frames the marks are heard: the band's filter's
// group delay at the tone while the band is mixed, else 0 [frames].
double synthWantedDelayFrames(Synth& synth);
// And how long a mark rings on after that (bandWantedRingSeconds) [frames].
double synthWantedRingFrames(Synth& synth);

// Sets the rate and how far ahead of the next fill a queue counts as
// drained, beyond half an edge [frames]; keeps the schedule.
void synthConfigure(Synth& synth, int sampleRate, int drainFrames);

// Sets the width of every mark's edge from the next note scheduled on, 0 to
// full [s]; keeps the schedule.
void synthSetRise(Synth& synth, double seconds);

// Schedules notes one after the other after what is already queued; on an
// idle output they start one lead-in after the next fill. Returns the number
// scheduled (fewer if the ring is full) and, if given, where the first of
// them starts and how much silence was added before it beyond the previous
// queue's end [frames] (-1 when the output was idle).
// Where the queue stood before an append, so that the append can be taken
// back (synthWithdraw) [frames].
struct QueueMark {
  double queueEnd = 0, lastMarkEnd = -1, beepEnd = -1;
};
struct AppendResult {
  int scheduled = 0;
  double startFrame = 0;
  double endFrame = 0;
  double addedGapFrames = -1;
  QueueMark before;
};
AppendResult synthAppend(Synth& synth, const QueuedNote* notes, int count);

// Schedules a beep (`hz`, `seconds` long, at `level` of full scale, keyed
// along the marks' edge) after what is already queued, and `gapSeconds`
// after the beep before it; on an idle output it starts one lead-in after
// the next fill. The notes appended after it start no earlier than
// kUnitsAfterBeep units (at their own tempo) after the beep's falling edge
// has died away. A beep is no mark: the last mark (synthLastMarkEnd) and the
// drain stay those of the notes.
constexpr int kUnitsAfterBeep = 3;
AppendResult synthAppendBeep(Synth& synth, double hz, double seconds, double gapSeconds, float level);

// Notes not yet counted as finished: those that end more than the drain
// margin after the next fill's first frame, except the rests after the last
// mark once that mark has been heard, that is once `speakerFrame` (the frame
// at the speaker now; negative when unknown) has passed its end.
int synthUnfinished(Synth& synth, double speakerFrame);

// Drops every note not yet counted as finished; a mark already sounding is
// brought down along its edge from the next fill on. The rests that count as
// finished stay, so that what is queued next keeps its distance.
void synthStop(Synth& synth, double speakerFrame);

// Takes back every note scheduled at or after `startFrame` (an append's
// start) and puts the queue back as `before` (that append's mark), provided
// the output has taken none of their sound yet: the fill has not reached the
// first note's rising edge. What was queued before keeps its own silence, so
// whatever is queued next follows it as if the notes had never been
// appended. False, with nothing changed, once the output has taken them.
// With `taken` (the output has dropped what it held, see
// withdrawStartsFromOutput in sound_service.h) the notes are taken back even
// though the fills have reached them: what was rendered of them is never
// heard, and the fills from the next on render the queue without them.
enum class Taken { refuse, dropped };
bool synthWithdraw(Synth& synth, double startFrame, const QueueMark& before, Taken taken = Taken::refuse);

// Drops every note from the next fill on, those counted as finished too; a
// mark already sounding is brought down along its edge from the next fill
// on. What is queued next starts as on an idle output. When the output then
// drops what it held and asks again from an earlier frame (at most a second
// back), the fall is rendered again from that frame: what sounds
// there falls along its edge from it, and nothing later sounds.
void synthSilence(Synth& synth);

// Where the last scheduled mark ends and where the queue ends [frames]; -1
// when nothing has been scheduled.
double synthLastMarkEnd(Synth& synth);
double synthQueueEnd(Synth& synth);

// Forgets every note and the clock (for tests, and before an offline render).
void synthClear(Synth& synth);

// The audio output's fill source; `user` is the Synth. True while a note is
// scheduled or still sounding.
bool synthFill(float* out, int frames, std::int64_t framePosition, void* user);

}  // namespace kl
