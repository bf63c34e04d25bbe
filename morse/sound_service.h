// SPDX-License-Identifier: GPL-3.0-or-later
// The voice-note sound service: a queue of notes on voice 1, started,
// counted down while it plays, and stopped, over our own synthesizer.
//
// The audio output is started on the first OpenSound; it stops pulling by
// itself after a few idle seconds and is woken by StartSound. OpenSound and
// CloseSound only mark the service open or closed (OpenSound also lets the
// output look for a device again), so opening and closing around every
// question costs nothing. While the service is closed, SetVoiceNote,
// StartSound and StopSound do nothing and CountVoiceNotes reads 0.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "morse/conditions.h"
#include "morse/voice_note.h"
#include "seams/audio_output.h"

namespace kl {

int OpenSound();
// Notes queued after it play at `tempo` (below 1 plays as 1) and `volume`
// (0..255); mode and pitch change nothing. Takes effect open or closed.
int SetVoiceAccent(int voice, int tempo, int volume, int mode, int pitch);
// Appends a note: value 0 a rest, n a tone (see noteHz); it lasts 30 / length
// units. While the queue plays, the note follows at once.
int SetVoiceNote(int voice, int value, int length, int dots);
// The same for a note that carries added silence (VoiceNote::extraUnits).
int QueueVoiceNote(const VoiceNote& note);
// Plays the queue, right after whatever is still sounding.
int StartSound();
// Notes of voice 1 not yet finished. The count reaches 0 at the earlier of
// two moments: when the last mark queued has been heard (it has ended at the
// speaker, by the audio clock), or when the rest of the queue is so close to
// the output's fill position that the next character must be queued now to
// follow on the very sample. Either way, what is still to play is silence
// or already on its way, and the next character follows it exactly. With a
// deep output buffer the second comes first, before the mark is heard; so
// the display is timed by lastMarkHeardAtUs below, not by this count.
int CountVoiceNotes(int voice);
// Empties what has not been counted as finished; what has still plays out
// (the silence after a heard mark too, so the next character keeps its gap).
int StopSound();
void CloseSound();
// Silences at once everything queued or sounding, down to what the audio
// output holds for the speaker: a play left in the middle is heard no
// further. A mark that sounds is brought down along its edge; nothing stays
// queued, and what is queued next starts as on an idle output.
void silenceAtOnce();

// The window's beep (seams/audio_output.h's pitch and length) queued in
// turn with the notes, open or closed: it follows what is queued (the
// previous beep by the beep's gap), and whatever is queued next starts three
// units (at its own speed) after the beep has died away. So a beep that a
// lesson gives before its next sound (a wrong answer, the kana-lock message,
// a refused entry) never covers a mark. Returns at once. The timing of the
// text stays the notes': lastMarkHeardAtUs and CountVoiceNotes ignore it.
// A beep that must not delay the text (one the user causes while a play
// sounds) is platform::beep(), mixed over the output instead.
void queueBeep();

// --- taking back what has not sounded yet -----------------------------------------
// Every StartSound that queues notes is a start, numbered from 1 (0: none).
// A key typed or the PAUSE menu opened while a character is heard must not
// let the characters queued after it sound: they are taken back here, as
// long as the output has not taken any of their sound.
std::uint64_t lastStart();
// When start `start`'s first mark begins at the speaker [monotonicUs];
// empty when the output cannot tell or the start is no longer known.
std::optional<std::int64_t> startHeardAtUs(std::uint64_t start);
// Takes back start `start` and every later one, provided the output has
// taken nothing of `start` yet: what was queued before ends with its own
// silence, and what is queued next follows it as if they had never been
// queued (the queue is stopped; QueueVoiceNote and StartSound begin the
// next). False, with nothing changed, once the output has taken it.
bool withdrawStarts(std::uint64_t start);
// The same once the output has taken some of `start`'s sound, provided none
// of it can have reached the speaker: the last mark before it has been
// heard, and its first mark begins at least kDropAheadUs from now. What the
// device holds is dropped then (only silence and what is taken back), so a
// deep output buffer does not carry the next character past a key. False,
// with nothing changed, when that cannot be told or is too late.
constexpr std::int64_t kDropAheadUs = 40000;  // a fill, and the server's answer to the drop
bool withdrawStartsFromOutput(std::uint64_t start);
// From when on that first condition holds: the last mark queued before
// `start` has been heard, its falling edge included (and, through the band's
// filter, its ring, down by kWantedRingDb) [monotonicUs]; empty when
// the output cannot tell or the start is no longer known.
std::optional<std::int64_t> markBeforeStartHeardAtUs(std::uint64_t start);

// --- the conditions of a play -----------------------------------------------------
// A play that sounds text or questions under the conditions sets them before
// OpenSound and clears them after CloseSound: OpenSound then sets the rise
// time and starts the band, CloseSound fades the band out, and CWCODE spaces
// the characters by them. Other plays (the speed test) sound the plain code.
void setPlayConditions(const Conditions& conditions);
void clearPlayConditions();
const Conditions& playConditions();

// --- the audio clock -----------------------------------------------------------
// When the last mark queued so far ends at the speaker, and when the last note
// queued so far (rests included) ends there [monotonicUs]: in the past once
// it has been heard. Empty while nothing has been queued or the output cannot
// tell yet (just started or woken). Under a band both come later by its
// filter's group delay at the tone (bandWantedDelaySeconds), as the ear and
// a decoder place the edges. After CWCODE returns, lastMarkHeardAtUs
// is the moment its character is heard (for a character without a mark,
// that of the one before it), in the future when the output's latency is
// longer than the silence after the mark: the instant to show it (CWSOUND
// hands its display write over for then, see showWhenHeard in cwcode.h) and
// to time a reaction from.
std::optional<std::int64_t> lastMarkHeardAtUs();
std::optional<std::int64_t> queueHeardAtUs();

// --- for tests and measurements ----------------------------------------------
struct SoundCall {
  // Withdraw: value is the start taken back (with those after it), result 1
  // when it was, 0 when the output had taken it already.
  enum Kind { Open, Accent, Note, Start, Count, Stop, Close, Beep, Silence, Withdraw } kind;
  int voice = 0, value = 0, length = 0, dots = 0;  // Note (voice also Accent, Count)
  double extraUnits = 0;                           // Note: added silence [units]
  int tempo = 0, volume = 0, mode = 0, pitch = 0;  // Accent
  int result = 0;                                  // what the call returned
  // Start and Beep: where the queue (the beep) starts and ends on the
  // output's frame count, and the silence added before it beyond the
  // previous queue's end (-1 when the output was idle) [frames].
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
