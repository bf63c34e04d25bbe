// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesizer: notes scheduled by sample position, a phase-continuous
// sine, and one raised-cosine edge routine that shapes every mark.
#include "morse/synth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>

#include "morse/synth_engine.h"
#include "seams/event_loop.h"
#include "runtime/key_edge.h"

namespace kl {

namespace {

constexpr double kUnitTempoSeconds = 8.4;  // a unit lasts this long at tempo 1 [s]
constexpr double kFullLevel = 0.5;         // peak of a mark at volume 255: 6 dB of headroom
constexpr double kHighestToneShare = 0.45; // highest tone as a share of the sample rate
constexpr int kChunkFrames = 256;          // the fill works in chunks of this many frames
// How far back an output may ask again after a silence: more than any
// device holds (a 250 ms stream, its fill and the server's own) [s].
constexpr double kKeptSeconds = 1.0;

int ringIndex(const Synth& s, int k) { return (s.first + k) % kSynthCapacity; }
ScheduledNote& noteAt(Synth& s, int k) { return s.ring[ringIndex(s, k)]; }

// The level of one mark at frame `t`: its key signal smoothed by the edge
// (runtime/key_edge.h), so that both edges are centred on the ideal
// instants even for marks shorter than an edge.
double markLevel(const ScheduledNote& mark, double t, double width) {
  return keyedLevel(t, mark.startFrame, mark.endFrame, width);
}

// Shifts the schedule when the output's frame count jumped (a restarted
// output); true if it did.
bool followOutputClock(Synth& s, std::int64_t framePosition) {
  if (framePosition == s.nextFrame) return false;
  const double shift = static_cast<double>(framePosition - s.nextFrame);
  for (int k = 0; k < s.count; ++k) {
    noteAt(s, k).startFrame += shift;
    noteAt(s, k).endFrame += shift;
  }
  s.queueEnd += shift;
  if (s.lastMarkEnd >= 0) s.lastMarkEnd += shift;
  if (s.beepEnd >= 0) s.beepEnd += shift;
  s.nextFrame = framePosition;
  return true;
}

void renderChunk(Synth& s, float* out, int frames) {
  float level[kChunkFrames] = {};
  double cycles[kChunkFrames];
  std::fill(cycles, cycles + frames, -1.0);
  const double half = s.rampFrames / 2;
  const double chunkStart = static_cast<double>(s.nextFrame);
  for (int k = 0; k < s.count; ++k) {
    const ScheduledNote& note = noteAt(s, k);
    if (note.startFrame - half >= chunkStart + frames) break;
    if (note.amplitude == 0 || note.endFrame + half <= chunkStart) continue;
    const int from = std::clamp(static_cast<int>(std::floor(note.startFrame - half - chunkStart)), 0, frames);
    const int to = std::clamp(static_cast<int>(std::ceil(note.endFrame + half - chunkStart)) + 1, 0, frames);
    for (int i = from; i < to; ++i) {
      level[i] += static_cast<float>(note.amplitude * markLevel(note, chunkStart + i, s.rampFrames));
      cycles[i] = note.cyclesPerFrame;
    }
  }
  // The sine by rotation: one sin and cos a chunk (and a note), a complex
  // multiplication a sample; the phase itself is kept exactly as before.
  std::complex<double> turn = std::polar(1.0, 2 * std::numbers::pi * s.phase);
  std::complex<double> step = std::polar(1.0, 2 * std::numbers::pi * s.cyclesPerFrame);
  for (int i = 0; i < frames; ++i) {
    if (cycles[i] >= 0 && cycles[i] != s.cyclesPerFrame) {
      s.cyclesPerFrame = cycles[i];
      step = std::polar(1.0, 2 * std::numbers::pi * s.cyclesPerFrame);
      turn = std::polar(1.0, 2 * std::numbers::pi * s.phase);
    }
    out[i] = level[i] == 0 ? 0.0f : static_cast<float>(level[i] * turn.imag());
    turn *= step;
    s.phase += s.cyclesPerFrame;
    s.phase -= std::floor(s.phase);
  }
  s.nextFrame += frames;
}

// Forgets the notes whose sound, edge tail included, has been rendered and
// is more than the kept time behind: an output that drops what it holds
// after a silence asks for those frames again (synthSilence).
void retireRendered(Synth& s) {
  while (s.count > 0) {
    const ScheduledNote& front = noteAt(s, 0);
    const double tail = front.endFrame + (front.amplitude > 0 ? s.rampFrames / 2 : 0);
    if (tail + s.keptFrames > static_cast<double>(s.nextFrame)) break;
    s.first = ringIndex(s, 1);
    --s.count;
  }
}

// The last mark has been heard: what follows it is silence that may play
// out while the program goes on.
bool lastMarkHeard(const Synth& s, double speakerFrame) {
  return speakerFrame >= 0 && speakerFrame >= s.lastMarkEnd;
}

int unfinishedLocked(Synth& s, double speakerFrame) {
  const double threshold = static_cast<double>(s.nextFrame) + s.drainMarginFrames;
  if (lastMarkHeard(s, speakerFrame)) return 0;  // the rest of the ring is rests after it, or done
  int unfinished = 0;
  for (int k = s.count - 1; k >= 0 && noteAt(s, k).endFrame > threshold; --k) ++unfinished;
  return unfinished;
}

}  // namespace

// --- timing and pitch ------------------------------------------------------------

int effectiveTempo(int tempo) { return std::max(tempo, 1); }

double unitSeconds(int tempo) { return kUnitTempoSeconds / effectiveTempo(tempo); }

double noteFrames(int length, int tempo, int sampleRate) {
  // A note of length L lasts 30 / L units; lengths below 1 play as 1.
  return 30.0 * kUnitTempoSeconds * sampleRate / (static_cast<double>(effectiveTempo(tempo)) * std::max(length, 1));
}

double noteHz(int value) { return 110.0 * std::exp2((value - 1) / 12.0); }

int highestNote(int sampleRate) {
  const double limit = kHighestToneShare * sampleRate;
  int note = static_cast<int>(std::floor(1 + 12 * std::log2(limit / 110.0)));
  while (note > 1 && noteHz(note) > limit) --note;
  return note;
}

double rampFrames(int sampleRate, double riseSeconds) { return riseSeconds * sampleRate; }

int leadInFrames(int sampleRate, double riseSeconds) {
  return static_cast<int>(std::ceil(riseSeconds / 2 * sampleRate));
}

double riseSecondsOf(const Conditions& conditions) {
  // 5 / 1000.0 is the very double 0.005, so the plain edge is kept exactly.
  return std::clamp(conditions.riseMs, kLowestRiseMs, kHighestRiseMs) / 1000.0;
}

double queuedNoteFrames(const QueuedNote& queued, int sampleRate) {
  const double frames = noteFrames(queued.note.length, queued.tempo, sampleRate);
  if (queued.note.extraUnits == 0) return frames;
  return frames + queued.note.extraUnits * noteFrames(30, queued.tempo, sampleRate);
}

// --- the synthesizer's steps --------------------------------------------------------

namespace {

void applyRise(Synth& s) {
  s.rampFrames = rampFrames(s.sampleRate, s.riseSeconds);
  s.leadInFrames = leadInFrames(s.sampleRate, s.riseSeconds);
  // The next character must be queued before the fill that needs the start
  // of its first edge: count a queue as drained when what is left of it is
  // within `drainFrames` plus half an edge.
  s.drainMarginFrames = s.drainFrames + s.leadInFrames;
}

}  // namespace

void synthStartBand(Synth& s, const Conditions& conditions, std::uint64_t seed) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  const double toneHz = s.cyclesPerFrame > 0 ? s.cyclesPerFrame * s.sampleRate : noteHz(33);
  bandStart(s.band, conditions, s.sampleRate, toneHz, kFullLevel, s.rampFrames, seed);
}

void synthStopBand(Synth& s) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  bandStop(s.band);
  s.bandMarksEnd = s.lastMarkEnd + s.rampFrames / 2;
}

double synthWantedRingFrames(Synth& s) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  return bandWantedRingSeconds(s.band) * s.sampleRate;
}

double synthWantedDelayFrames(Synth& s) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  return bandWantedDelaySeconds(s.band) * s.sampleRate;
}

void synthConfigure(Synth& s, int sampleRate, int drainFrames) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  s.sampleRate = sampleRate;
  s.keptFrames = static_cast<int>(std::lround(kKeptSeconds * sampleRate));
  s.drainFrames = std::max(drainFrames, 0);
  applyRise(s);
}

void synthSetRise(Synth& s, double seconds) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  s.riseSeconds = seconds;
  applyRise(s);
}

namespace {

// Where the next notes may start after what is queued: at the queue's end,
// or, when the output has caught up with the queue, as soon as the first
// edge can be whole. Sets the result's added gap.
double appendStart(const Synth& s, AppendResult& result) {
  const double idleStart = static_cast<double>(s.nextFrame + s.leadInFrames);
  if (s.queueEnd >= idleStart) {
    result.addedGapFrames = 0;
    return s.queueEnd;
  }
  if (s.queueEnd > 0) result.addedGapFrames = idleStart - s.queueEnd;
  return idleStart;
}

}  // namespace

AppendResult synthAppend(Synth& s, const QueuedNote* notes, int count) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  AppendResult result;
  if (s.sampleRate <= 0 || count <= 0) return result;
  result.before = {s.queueEnd, s.lastMarkEnd, s.beepEnd};
  double start = appendStart(s, result);
  if (s.beepEnd >= 0) {
    // A beep queued before: its falling edge dies away, then three units of
    // silence at the notes' own speed, then the first rising edge begins,
    // so that no mark is ever heard under (or run into) the beep.
    const double clear =
        s.beepEnd + s.rampFrames + kUnitsAfterBeep * noteFrames(30, notes[0].tempo, s.sampleRate);
    if (start < clear) {
      if (result.addedGapFrames >= 0) result.addedGapFrames += clear - start;
      start = clear;
    }
  }
  result.startFrame = start;
  const int top = highestNote(s.sampleRate);
  for (int i = 0; i < count && s.count < kSynthCapacity; ++i) {
    const QueuedNote& queued = notes[i];
    ScheduledNote& note = s.ring[ringIndex(s, s.count)];
    note.startFrame = start;
    note.endFrame = start + queuedNoteFrames(queued, s.sampleRate);
    note.beep = false;
    if (queued.note.value != 0) {
      note.cyclesPerFrame = noteHz(std::min<int>(queued.note.value, top)) / s.sampleRate;
      note.amplitude = static_cast<float>(kFullLevel * std::clamp(queued.volume, 0, 255) / 255.0);
      bandTune(s.band, note.cyclesPerFrame * s.sampleRate);
      s.lastMarkEnd = note.endFrame;
    } else {
      note.cyclesPerFrame = 0;
      note.amplitude = 0;
    }
    start = note.endFrame;
    ++s.count;
    ++result.scheduled;
  }
  s.queueEnd = start;
  result.endFrame = start;
  if (result.scheduled > 0) s.drainOwed = true;
  return result;
}

AppendResult synthAppendBeep(Synth& s, double hz, double seconds, double gapSeconds, float level) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  AppendResult result;
  if (s.sampleRate <= 0 || s.count >= kSynthCapacity) return result;
  result.before = {s.queueEnd, s.lastMarkEnd, s.beepEnd};
  double start = appendStart(s, result);
  if (s.beepEnd >= 0) start = std::max(start, s.beepEnd + gapSeconds * s.sampleRate);
  ScheduledNote& note = s.ring[ringIndex(s, s.count)];
  note.startFrame = start;
  note.endFrame = start + seconds * s.sampleRate;
  note.cyclesPerFrame = hz / s.sampleRate;
  note.amplitude = level;
  note.beep = true;
  ++s.count;
  s.beepEnd = note.endFrame;
  s.queueEnd = note.endFrame;
  result.scheduled = 1;
  result.startFrame = start;
  result.endFrame = note.endFrame;
  return result;
}

int synthUnfinished(Synth& s, double speakerFrame) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  return unfinishedLocked(s, speakerFrame);
}

double synthLastMarkEnd(Synth& s) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  return s.lastMarkEnd;
}

double synthQueueEnd(Synth& s) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  return s.queueEnd > 0 ? s.queueEnd : -1;
}

namespace {

// Drops the notes that end after `threshold`; a mark already sounding is
// brought down along its edge from the next fill on.
void cutQueueAfter(Synth& s, double threshold) {
  s.drainOwed = false;
  const double next = static_cast<double>(s.nextFrame);
  const double half = s.rampFrames / 2;
  while (s.count > 0) {
    ScheduledNote& last = noteAt(s, s.count - 1);
    if (last.endFrame <= threshold) break;
    if (last.amplitude > 0 && last.startFrame - half < next) {
      // Sounding: key up now, so that the fall starts on the next frame
      // (one already falling falls on).
      last.endFrame = std::min(last.endFrame, std::max(last.startFrame, next + half));
      break;
    }
    --s.count;
  }
  s.queueEnd = s.count > 0 ? noteAt(s, s.count - 1).endFrame : std::min(s.queueEnd, next);
  // The last mark (and beep) left in the ring, or, with none, one already played.
  double lastMark = -1, lastBeep = -1;
  for (int k = s.count - 1; k >= 0 && (lastMark < 0 || lastBeep < 0); --k) {
    const ScheduledNote& note = noteAt(s, k);
    if (note.amplitude <= 0) continue;
    double& last = note.beep ? lastBeep : lastMark;
    if (last < 0) last = note.endFrame;
  }
  s.lastMarkEnd = lastMark >= 0 ? lastMark : std::min(s.lastMarkEnd, next);
  if (s.beepEnd >= 0) s.beepEnd = lastBeep >= 0 ? lastBeep : std::min(s.beepEnd, next);
}

}  // namespace

void synthStop(Synth& s, double speakerFrame) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  if (lastMarkHeard(s, speakerFrame)) {
    s.drainOwed = false;
    return;  // only silence left, and it keeps the spacing
  }
  cutQueueAfter(s, static_cast<double>(s.nextFrame) + s.drainMarginFrames);
}

bool synthWithdraw(Synth& s, double startFrame, const QueueMark& before, Taken taken) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  // The first rising edge begins half an edge before its key-down.
  if (taken == Taken::refuse && static_cast<double>(s.nextFrame) > startFrame - s.rampFrames / 2) return false;
  while (s.count > 0 && noteAt(s, s.count - 1).startFrame >= startFrame) --s.count;
  s.queueEnd = before.queueEnd;
  s.lastMarkEnd = before.lastMarkEnd;
  s.beepEnd = before.beepEnd;
  // What is left was counted drained before these notes came.
  s.drainOwed = false;
  return true;
}

void synthSilence(Synth& s) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  cutQueueAfter(s, static_cast<double>(s.nextFrame));
  s.silencePending = true;
}

namespace {

// The output dropped what it held after a silence and asks again from
// `framePosition`: render from there, the oscillator's phase as it was
// there, and the silence cut again from that frame.
bool renderAgainFrom(Synth& s, std::int64_t framePosition) {
  const std::int64_t back = s.nextFrame - framePosition;
  if (!s.silencePending || back <= 0 || back > s.keptFrames) return false;
  s.silencePending = false;
  s.phase -= s.cyclesPerFrame * static_cast<double>(back);
  s.phase -= std::floor(s.phase);
  s.nextFrame = framePosition;
  cutQueueAfter(s, static_cast<double>(framePosition));
  return true;
}

}  // namespace

void synthClear(Synth& s) {
  std::lock_guard<AudioMutex> hold(s.mutex);
  s.nextFrame = 0;
  s.queueEnd = 0;
  s.first = 0;
  s.count = 0;
  s.phase = 0;
  s.cyclesPerFrame = 0;
  s.drainOwed = false;
  s.silencePending = false;
  s.lastMarkEnd = -1;
  s.beepEnd = -1;
  s.band = Band{};
  s.bandMarksEnd = -1;
}

bool synthFill(float* out, int frames, std::int64_t framePosition, void* user) {
  Synth& s = *static_cast<Synth*>(user);
  bool wake = false;
  bool busy = false;
  {
    std::lock_guard<AudioMutex> hold(s.mutex);
    if (s.sampleRate <= 0) {
      std::fill(out, out + frames, 0.0f);
      s.nextFrame = framePosition + frames;
      return false;
    }
    // Whoever waits for a moment on the old count plans afresh.
    if (!renderAgainFrom(s, framePosition)) wake = followOutputClock(s, framePosition) && s.wakeOnDrain && s.count > 0;
    for (int done = 0; done < frames;) {
      const int chunk = std::min(kChunkFrames, frames - done);
      renderChunk(s, out + done, chunk);
      done += chunk;
    }
    bandMix(s.band, out, frames, static_cast<double>(s.nextFrame) < s.bandMarksEnd);
    retireRendered(s);
    // The drain is owed once the margin is reached; the trailing silence
    // of a heard mark is the program thread's business (it waits for that
    // moment on the audio clock).
    if (s.drainOwed && unfinishedLocked(s, -1) == 0) {
      s.drainOwed = false;
      wake = wake || s.wakeOnDrain;
    }
    // The notes kept after their sound (retireRendered) keep nothing busy.
    bool notesLeft = false;
    if (s.count > 0) {
      const ScheduledNote& last = noteAt(s, s.count - 1);
      notesLeft = last.endFrame + (last.amplitude > 0 ? s.rampFrames / 2 : 0) > static_cast<double>(s.nextFrame);
    }
    busy = notesLeft || s.drainOwed || bandSounding(s.band);
  }
  if (wake) platform::postWake();
  return busy;
}

// --- offline renders -------------------------------------------------------------

NoteSource notesFrom(const std::vector<VoiceNote>& notes) {
  return [&notes, given = false](std::vector<VoiceNote>& out) mutable {
    if (given) return false;
    out.insert(out.end(), notes.begin(), notes.end());
    given = true;
    return true;
  };
}

namespace {

// After a text that ends in a mark, a render goes on while the band's
// filter gives it out: its delay and its ring [frames].
double ringTailFrames(const Band& band, int sampleRate) {
  return (bandWantedDelaySeconds(band) + bandWantedRingSeconds(band)) * sampleRate;
}

}  // namespace

std::int64_t renderedFrames(const NoteSource& source, int tempo, int sampleRate, const Conditions& conditions) {
  // The same sum, in the same order, as the schedule of a render makes.
  const double rise = riseSecondsOf(conditions);
  double end = leadInFrames(sampleRate, rise);
  bool lastIsMark = false;
  int lastValue = 0;
  std::vector<VoiceNote> batch;
  while (source(batch)) {
    for (const VoiceNote& note : batch) {
      end += queuedNoteFrames({note, tempo, 255}, sampleRate);
      lastIsMark = note.value != 0;
      if (lastIsMark) lastValue = note.value;
    }
    batch.clear();
  }
  if (lastIsMark) {
    end += rampFrames(sampleRate, rise) / 2;
    Band band;
    bandStart(band, conditions, sampleRate, noteHz(std::min(lastValue, highestNote(sampleRate))), kFullLevel, 0, 0);
    end += ringTailFrames(band, sampleRate);
  }
  return static_cast<std::int64_t>(std::ceil(end));
}

std::int64_t renderedFrames(const NoteSource& source, int tempo, int sampleRate) {
  return renderedFrames(source, tempo, sampleRate, Conditions{});
}

std::int64_t renderedFrames(const std::vector<VoiceNote>& notes, int tempo, int sampleRate) {
  return renderedFrames(notesFrom(notes), tempo, sampleRate);
}

std::int64_t renderNotesTo(const NoteSource& source, int tempo, int sampleRate, int volume, const SampleSink& sink,
                           int blockFrames) {
  return renderNotesTo(source, tempo, sampleRate, volume, Conditions{}, 0, sink, blockFrames);
}

std::int64_t renderNotesTo(const NoteSource& source, int tempo, int sampleRate, int volume, const Conditions& conditions,
                           std::uint64_t seed, const SampleSink& sink, int blockFrames) {
  if (sampleRate <= 0) return 0;
  auto synth = std::make_unique<Synth>();
  synth->wakeOnDrain = false;
  synth->riseSeconds = riseSecondsOf(conditions);
  synthConfigure(*synth, sampleRate, 0);
  synthStartBand(*synth, conditions, seed);
  blockFrames = std::max(blockFrames, 1);
  std::vector<float> block(static_cast<size_t>(blockFrames));

  // Notes pulled from the source and not yet scheduled.
  std::vector<VoiceNote> batch;
  size_t used = 0;
  bool sourceLeft = true;
  bool lastIsMark = false;
  std::vector<QueuedNote> queued;
  // Keeps the ring topped up so that every note follows the one before it.
  auto topUp = [&] {
    while (synth->count < kSynthCapacity) {
      if (used == batch.size()) {
        batch.clear();
        used = 0;
        if (!sourceLeft || !(sourceLeft = source(batch))) return;
        continue;
      }
      const size_t take = std::min<size_t>(static_cast<size_t>(kSynthCapacity - synth->count), batch.size() - used);
      queued.clear();
      for (size_t i = used; i < used + take; ++i) queued.push_back({batch[i], tempo, volume});
      const int scheduled = synthAppend(*synth, queued.data(), static_cast<int>(take)).scheduled;
      if (scheduled > 0) lastIsMark = batch[used + static_cast<size_t>(scheduled) - 1].value != 0;
      used += static_cast<size_t>(scheduled);
    }
  };

  std::int64_t position = 0;
  for (;;) {
    topUp();
    int frames = blockFrames;
    if (sourceLeft || used < batch.size()) {
      // Render no further than the queue reaches, less a lead-in, so that
      // the notes still to come are scheduled back to back.
      const double reach = synth->queueEnd - synth->leadInFrames - static_cast<double>(position);
      frames = std::clamp(static_cast<int>(std::floor(reach)), 1, frames);
    } else {
      // Everything is scheduled: on to the end of the last note and its edge.
      double end = std::max(synth->queueEnd, static_cast<double>(synth->leadInFrames)) +
                   (lastIsMark ? synth->rampFrames / 2 : 0);
      if (lastIsMark) end += ringTailFrames(synth->band, sampleRate);
      const std::int64_t left = static_cast<std::int64_t>(std::ceil(end)) - position;
      if (left <= 0) break;
      frames = static_cast<int>(std::min<std::int64_t>(frames, left));
    }
    synthFill(block.data(), frames, position, synth.get());
    sink(block.data(), frames);
    position += frames;
  }
  return position;
}

std::int64_t renderNotesTo(const std::vector<VoiceNote>& notes, int tempo, int sampleRate, int volume,
                           const SampleSink& sink, int blockFrames) {
  return renderNotesTo(notesFrom(notes), tempo, sampleRate, volume, sink, blockFrames);
}

std::vector<float> renderNotes(const std::vector<VoiceNote>& notes, int tempo, int sampleRate, int volume) {
  return renderNotes(notes, tempo, sampleRate, Conditions{}, 0, volume);
}

std::vector<float> renderNotes(const std::vector<VoiceNote>& notes, int tempo, int sampleRate,
                               const Conditions& conditions, std::uint64_t seed, int volume) {
  std::vector<float> samples;
  samples.reserve(static_cast<size_t>(std::max<std::int64_t>(renderedFrames(notesFrom(notes), tempo, sampleRate, conditions), 0)));
  renderNotesTo(notesFrom(notes), tempo, sampleRate, volume, conditions, seed,
                [&samples](const float* block, int frames) { samples.insert(samples.end(), block, block + frames); });
  return samples;
}

}  // namespace kl
