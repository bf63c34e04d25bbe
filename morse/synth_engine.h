// The synthesizer's state and its steps, shared by the live sound service and
// the offline renders (morse/ only).
//
// Positions are frames on the output's own running count. The program thread
// appends and stops; the audio thread fills. Both hold `mutex` only for the
// few microseconds a step takes, and the fill allocates nothing.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/audio_mutex.h"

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
};

constexpr int kSynthCapacity = 1024;  // notes in play at once; one character needs at most 36

struct Synth {
  platform::AudioMutex mutex;  // shared with the real-time audio thread
  int sampleRate = 0;            // [Hz]; 0 until the output runs (the fill is silent)
  double rampFrames = 0;         // edge width [frames]
  int leadInFrames = 0;          // half an edge, rounded up [frames]
  int drainMarginFrames = 0;     // a queue counts as drained this close to its end [frames]
  double lastMarkEnd = -1;       // where the last scheduled mark ends; -1 none yet [frames]
  std::int64_t nextFrame = 0;    // first frame of the next fill
  double queueEnd = 0;           // where the last scheduled note ends [frames]
  ScheduledNote ring[kSynthCapacity];
  int first = 0;                 // ring index of the oldest note
  int count = 0;                 // notes in the ring
  double phase = 0;              // oscillator phase [cycles, 0..1)
  double cyclesPerFrame = 0;     // oscillator frequency [cycles per frame]
  bool drainOwed = false;        // a started queue has not yet been reported drained
  bool wakeOnDrain = true;       // the live synthesizer wakes the program thread
};

// Sets the rate and how far ahead of the next fill a queue counts as
// drained, beyond half an edge [frames]; keeps the schedule.
void synthConfigure(Synth& synth, int sampleRate, int drainFrames);

// Schedules notes one after the other after what is already queued; on an
// idle output they start one lead-in after the next fill. Returns the number
// scheduled (fewer if the ring is full) and, if given, where the first of
// them starts and how much silence was added before it beyond the previous
// queue's end [frames] (-1 when the output was idle).
struct AppendResult {
  int scheduled = 0;
  double startFrame = 0;
  double endFrame = 0;
  double addedGapFrames = -1;
};
AppendResult synthAppend(Synth& synth, const QueuedNote* notes, int count);

// Notes not yet counted as finished: those that end more than the drain
// margin after the next fill's first frame, except the rests after the last
// mark once that mark has been heard, that is once `speakerFrame` (the frame
// at the speaker now; negative when unknown) has passed its end.
int synthUnfinished(Synth& synth, double speakerFrame);

// Drops every note not yet counted as finished; a mark already sounding is
// brought down along its edge from the next fill on. The rests that count as
// finished stay, so that what is queued next keeps its distance.
void synthStop(Synth& synth, double speakerFrame);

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
