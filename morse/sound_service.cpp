// SPDX-License-Identifier: GPL-3.0-or-later
// The voice-note sound service over the live synthesizer.
#include "morse/sound_service.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <utility>
#include <vector>

#include "morse/synth.h"
#include "morse/synth_engine.h"
#include "seams/clock.h"

namespace kl {
namespace {

// One StartSound that queued notes: where it starts, where its first mark
// starts, and where the queue stood before it, so that it can be taken back.
struct Started {
  std::uint64_t serial = 0;
  double startFrame = 0;      // the first note's key-down [frames]
  double firstMarkFrame = 0;  // the first mark's (the first note's if none) [frames]
  QueueMark before;
  bool marked = false;        // holds a mark (a word space holds none)
};
constexpr std::size_t kStartsKept = 64;  // far more than are ever queued ahead at once

// How long the program thread may be late answering a drain wake before the
// next character comes late [s]: see docs/ARCHITECTURE.md, "When a character
// counts as sounded".
constexpr double kProgramSlackSeconds = 0.2;

struct SoundService {
  bool open = false;
  bool outputRunning = false;
  platform::AudioFormat format{0, 0, 0, false};
  int tempo = 140;                  // accent for the notes queued next
  int volume = 255;
  bool playing = false;             // StartSound given, no StopSound since
  std::vector<QueuedNote> waiting;  // queued, not yet started
  SoundObserver observer;
  Conditions conditions;            // of the play; all off outside one
  std::uint64_t plays = 0;          // plays under a band, each drawn from a seed of its own
  std::deque<Started> starts;        // the latest starts, oldest first
  std::uint64_t startsMade = 0;
};

SoundService& service() {
  static SoundService s;
  return s;
}

Synth& liveSynth() {
  static Synth synth;
  return synth;
}

int report(SoundCall call) {
  if (service().observer) service().observer(call);
  return call.result;
}

// The audio output runs from the first OpenSound on. Starting it again is
// cheap: it wakes an idle output, lets a silent one look for a device (the
// sound comes back at the next play), and finds an output restarted meanwhile.
void ensureOutput() {
  SoundService& s = service();
  const platform::AudioFormat format = platform::startAudioOutput(synthFill, &liveSynth());
  // The latency may change from one measurement to the next; the drain
  // margin follows the device's buffer, and the audio clock the latency.
  if (s.outputRunning && format.sampleRate == s.format.sampleRate && format.bufferFrames == s.format.bufferFrames &&
      format.aheadFrames == s.format.aheadFrames)
    return;
  s.format = format;
  s.outputRunning = true;
  // A queue counts as drained when what is left of it is no more than the
  // output may take in one go (its device buffer, which a fresh stream fills
  // whole) plus the program thread's slack: a thread at ordinary priority on
  // a busy machine may answer the wake that long after it was posted and
  // still queue the next character before the fill that needs it. A key or
  // the PAUSE menu in that time takes the character back (withdrawStarts).
  const int slackFrames =
      std::max(format.bufferFrames, static_cast<int>(std::lround(kProgramSlackSeconds * format.sampleRate)));
  synthConfigure(liveSynth(), format.sampleRate, std::max(format.aheadFrames, format.bufferFrames) + slackFrames);
}

// The frame at the speaker now; -1 while the output cannot tell.
double speakerFrameNow() {
  const platform::AudioClock clock = platform::audioClock();
  if (!clock.known || clock.sampleRate <= 0) return -1;
  // Back from where what was handed over ends; never past it.
  const double behind = static_cast<double>(clock.monotonicUs - platform::monotonicUs()) * clock.sampleRate / 1e6;
  return std::max(static_cast<double>(clock.frame) - std::max(behind, 0.0), 0.0);
}

// When the sound made at `frame` reaches the speaker [monotonicUs]. A mark
// through the band's filter is heard later by the filter's group delay: its
// edges, as the ear and a decoder place them, come out that much later.
enum class Through { filter, direct };
std::optional<std::int64_t> frameHeardAtUs(double frame, Through through = Through::filter) {
  const platform::AudioClock clock = platform::audioClock();
  if (frame < 0 || !clock.known || clock.sampleRate <= 0) return std::nullopt;
  const double delay = through == Through::filter ? synthWantedDelayFrames(liveSynth()) : 0;
  return clock.monotonicUs + std::llround((frame + delay - static_cast<double>(clock.frame)) * 1e6 / clock.sampleRate);
}

// Drops what has not been counted as finished, and what waits unstarted.
void stopQueue() {
  SoundService& s = service();
  synthStop(liveSynth(), speakerFrameNow());
  s.waiting.clear();
  s.playing = false;
}

AppendResult schedule(const std::vector<QueuedNote>& notes) {
  return synthAppend(liveSynth(), notes.data(), static_cast<int>(notes.size()));
}

}  // namespace

int OpenSound() {
  ensureOutput();
  SoundService& s = service();
  if (!s.open) {
    synthSetRise(liveSynth(), riseSecondsOf(s.conditions));
    if (bandOn(s.conditions))
      synthStartBand(liveSynth(), s.conditions, std::random_device{}() ^ (++s.plays * 0x9E3779B97F4A7C15ull));
  }
  s.open = true;
  return report({SoundCall::Open, 0, 0, 0, 0, 0, 0, 0, 0, 1});
}

int SetVoiceAccent(int voice, int tempo, int volume, int mode, int pitch) {
  SoundService& s = service();
  s.tempo = tempo;
  s.volume = volume;
  SoundCall call{SoundCall::Accent, voice};
  call.tempo = tempo;
  call.volume = volume;
  call.mode = mode;
  call.pitch = pitch;
  return report(call);
}

int SetVoiceNote(int voice, int value, int length, int dots) {
  return QueueVoiceNote({static_cast<std::int16_t>(voice), static_cast<std::int16_t>(value),
                         static_cast<std::int16_t>(length), static_cast<std::int16_t>(dots)});
}

int QueueVoiceNote(const VoiceNote& voiceNote) {
  SoundService& s = service();
  SoundCall call{SoundCall::Note, voiceNote.voice, voiceNote.value, voiceNote.length, voiceNote.dots};
  call.extraUnits = voiceNote.extraUnits;
  if (s.open) {
    const QueuedNote note{voiceNote, s.tempo, s.volume};
    if (s.playing) {
      schedule({note});
      platform::wakeAudioOutput();
    } else {
      s.waiting.push_back(note);
    }
  }
  return report(call);
}

int StartSound() {
  SoundService& s = service();
  SoundCall call{SoundCall::Start};
  if (s.open) {
    const AppendResult scheduled = schedule(s.waiting);
    if (scheduled.scheduled > 0) {
      Started start{++s.startsMade, scheduled.startFrame, scheduled.startFrame, scheduled.before};
      for (const QueuedNote& note : s.waiting) {
        if (note.note.value != 0) break;
        start.firstMarkFrame += queuedNoteFrames(note, s.format.sampleRate);
      }
      start.marked = start.firstMarkFrame < scheduled.endFrame;
      if (!start.marked) start.firstMarkFrame = scheduled.startFrame;
      s.starts.push_back(start);
      if (s.starts.size() > kStartsKept) s.starts.pop_front();
    }
    s.waiting.clear();
    platform::wakeAudioOutput();
    s.playing = true;
    call.startFrame = scheduled.startFrame;
    call.endFrame = scheduled.endFrame;
    call.addedGapFrames = scheduled.addedGapFrames;
  }
  return report(call);
}

int CountVoiceNotes(int voice) {
  SoundService& s = service();
  SoundCall call{SoundCall::Count, voice};
  if (s.open && voice == 1) call.result = static_cast<int>(s.waiting.size()) + synthUnfinished(liveSynth(), speakerFrameNow());
  return report(call);
}

int StopSound() {
  if (service().open) stopQueue();
  return report({SoundCall::Stop});
}

void CloseSound() {
  SoundService& s = service();
  if (s.open) {
    stopQueue();
    synthStopBand(liveSynth());
    s.open = false;
  }
  report({SoundCall::Close});
}

// Why in the queue rather than mixed over the output by the audio thread:
// the queue is one ordered stream on the output's frame count, so the beep
// and the next character are placed on exact frames, one after the other,
// by the same thread that queues them; the program never has to ask the
// audio thread where a beep landed, nor wait for it.
void queueBeep() {
  ensureOutput();
  const AppendResult scheduled =
      synthAppendBeep(liveSynth(), platform::kBeepHz, platform::kBeepSeconds, platform::kBeepGapSeconds,
                      platform::kBeepLevel);
  platform::wakeAudioOutput();
  SoundCall call{SoundCall::Beep};
  call.result = scheduled.scheduled;
  call.startFrame = scheduled.startFrame;
  call.endFrame = scheduled.endFrame;
  call.addedGapFrames = scheduled.addedGapFrames;
  report(call);
}

std::uint64_t lastStart() { return service().starts.empty() ? 0 : service().starts.back().serial; }

namespace {

const Started* findStart(std::uint64_t serial) {
  for (const Started& start : service().starts)
    if (start.serial == serial) return &start;
  return nullptr;
}

}  // namespace

std::optional<std::int64_t> startHeardAtUs(std::uint64_t serial) {
  const Started* start = findStart(serial);
  if (!start) return std::nullopt;
  return frameHeardAtUs(start->firstMarkFrame);
}

namespace {

// The widest falling edge goes on for half of its 10 ms after the key-up;
// a drop before it has died away would cut it [us].
constexpr std::int64_t kEdgeAfterUs = 10000;

// Through the band's filter a mark rings on after its delayed end [us].
std::int64_t ringAfterUs() {
  const platform::AudioFormat format = service().format;
  if (format.sampleRate <= 0) return 0;
  return std::llround(synthWantedRingFrames(liveSynth()) * 1e6 / format.sampleRate);
}

// When the last mark queued before `start` ends at the speaker; now when
// there was none.
std::optional<std::int64_t> markBeforeHeardAtUs(const Started& start) {
  if (start.before.lastMarkEnd < 0) return platform::monotonicUs();
  return frameHeardAtUs(start.before.lastMarkEnd);
}

// When the first mark queued from start `serial` on (a word space has none
// of its own: the next character's) begins at the speaker; empty when none
// is queued.
std::optional<std::int64_t> firstMarkFromHeardAtUs(std::uint64_t serial) {
  for (const Started& start : service().starts)
    if (start.serial >= serial && start.marked) {
      const std::optional<std::int64_t> beginsUs = frameHeardAtUs(start.firstMarkFrame, Through::direct);
      return beginsUs ? beginsUs : std::optional<std::int64_t>(platform::monotonicUs());  // unknown: too soon
    }
  return std::nullopt;
}

bool withdraw(std::uint64_t serial, Taken taken) {
  SoundService& s = service();
  const Started* start = findStart(serial);
  bool withdrawn = false;
  if (start && taken == Taken::dropped) {
    // Nothing audible may be in what the device holds: the mark before has
    // been heard, and this one's first is still far enough off.
    const std::int64_t nowUs = platform::monotonicUs();
    const std::optional<std::int64_t> beforeEndsUs = markBeforeHeardAtUs(*start);
    const std::optional<std::int64_t> beginsUs = firstMarkFromHeardAtUs(serial);
    withdrawn = s.outputRunning && beforeEndsUs && *beforeEndsUs + kEdgeAfterUs + ringAfterUs() <= nowUs &&
                (!beginsUs || *beginsUs >= nowUs + kDropAheadUs) &&
                synthWithdraw(liveSynth(), start->startFrame, start->before, Taken::dropped);
    // After the synthesizer's queue has been cut: every fill made before
    // the cut is in the device by the time the drop is made.
    if (withdrawn) platform::dropQueuedAudio();
  } else if (start) {
    withdrawn = synthWithdraw(liveSynth(), start->startFrame, start->before);
  }
  if (withdrawn) {
    while (!s.starts.empty() && s.starts.back().serial >= serial) s.starts.pop_back();
    s.waiting.clear();
    s.playing = false;
  }
  SoundCall call{SoundCall::Withdraw};
  call.result = withdrawn ? 1 : 0;
  call.value = static_cast<int>(serial);
  report(call);
  return withdrawn;
}

}  // namespace

std::optional<std::int64_t> markBeforeStartHeardAtUs(std::uint64_t serial) {
  const Started* start = findStart(serial);
  if (!start) return std::nullopt;
  const std::optional<std::int64_t> endsUs = markBeforeHeardAtUs(*start);
  if (!endsUs) return std::nullopt;
  return *endsUs + kEdgeAfterUs + ringAfterUs();
}

bool withdrawStarts(std::uint64_t serial) { return withdraw(serial, Taken::refuse); }

bool withdrawStartsFromOutput(std::uint64_t serial) { return withdraw(serial, Taken::dropped); }

void setPlayConditions(const Conditions& conditions) { service().conditions = conditions; }

void clearPlayConditions() { service().conditions = Conditions{}; }

const Conditions& playConditions() { return service().conditions; }

void silenceAtOnce() {
  SoundService& s = service();
  synthSilence(liveSynth());
  s.waiting.clear();
  s.playing = false;
  if (s.outputRunning) platform::silenceQueuedAudio();
  report({SoundCall::Silence});
}

void setSoundObserver(SoundObserver observer) { service().observer = std::move(observer); }

platform::AudioFormat soundFormat() {
  platform::AudioFormat format = service().format;
  if (service().outputRunning) {
    // Silent or not, and the latency, as the output last found them.
    const platform::AudioFormat now = platform::audioFormat();
    format.silent = now.silent;
    format.latencyFrames = now.latencyFrames;
  }
  return format;
}

std::optional<std::int64_t> lastMarkHeardAtUs() { return frameHeardAtUs(synthLastMarkEnd(liveSynth())); }

std::optional<std::int64_t> queueHeardAtUs() { return frameHeardAtUs(synthQueueEnd(liveSynth())); }

bool soundOpen() { return service().open; }

void resetSoundService() {
  service() = SoundService{};
  synthClear(liveSynth());
  synthConfigure(liveSynth(), 0, 0);
}

}  // namespace kl
