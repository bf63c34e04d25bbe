// The voice-note sound service: a queue of notes on voice 1, started,
// counted down while it plays, and stopped, over our own synthesizer.
//
// The audio output is started on the first OpenSound and stays open for the
// program's life; OpenSound and CloseSound only mark the service open or
// closed, so opening and closing around every question costs nothing. While
// the service is closed, SetVoiceNote, StartSound and StopSound do nothing and
// CountVoiceNotes reads 0.
#pragma once

#include <functional>

#include "platform/audio_output.h"

namespace kl {

int OpenSound();
// Notes queued after it play at `tempo` (below 1 plays as 1) and `volume`
// (0..255); mode and pitch change nothing. Takes effect open or closed.
int SetVoiceAccent(int voice, int tempo, int volume, int mode, int pitch);
// Appends a note: value 0 a rest, n a tone (see noteHz); it lasts 30 / length
// units. While the queue plays, the note follows at once.
int SetVoiceNote(int voice, int value, int length, int dots);
// Plays the queue, right after whatever is still sounding.
int StartSound();
// Notes of voice 1 not yet finished. A note counts as finished once the rest
// of the queue is no further from the speaker than the output's latency, so
// that the next character, queued at once, follows on the very sample.
int CountVoiceNotes(int voice);
// Empties what has not been counted as finished; what has still plays out.
int StopSound();
void CloseSound();

// --- for tests and measurements ----------------------------------------------
struct SoundCall {
  enum Kind { Open, Accent, Note, Start, Count, Stop, Close } kind;
  int voice = 0, value = 0, length = 0, dots = 0;  // Note (voice also Accent, Count)
  int tempo = 0, volume = 0, mode = 0, pitch = 0;  // Accent
  int result = 0;                                  // what the call returned
  // Start: where the queue starts and ends on the output's frame count, and
  // the silence added before it beyond the previous queue's end (-1 when the
  // output was idle) [frames].
  double startFrame = 0, endFrame = 0, addedGapFrames = -1;
};
using SoundObserver = std::function<void(const SoundCall&)>;
// Every call of the service is handed to the observer; {} removes it.
void setSoundObserver(SoundObserver observer);

// The running output's format (sampleRate 0 before the first OpenSound).
platform::AudioFormat soundFormat();
bool soundOpen();

// Closed, empty, default accent, no observer; the output is started again on
// the next OpenSound (for tests, after fake::reset()).
void resetSoundService();

}  // namespace kl
