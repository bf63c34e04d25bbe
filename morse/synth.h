// SPDX-License-Identifier: GPL-3.0-or-later
// The tone synthesizer behind the sound service, and its offline renders.
//
// Notes are scheduled by sample position: a note of length L at tempo t lasts
// 30 / L units of 8.4 / t seconds, and the n-th note of a queue starts exactly
// where the (n-1)-th ended, counted in fractional frames, so nothing drifts.
// Every mark is a phase-continuous sine whose key signal is smoothed by one
// raised-cosine edge of kRampSeconds, centred on the ideal key-down and
// key-up instants: a mark measured at half amplitude is exactly its length.
//
// The live synthesizer is the audio output's fill source (sound_service.cpp).
// The offline renders below run the very same code, starting on an idle
// output: the first note begins kLeadInSeconds after frame 0 so that its
// rising edge is whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "morse/conditions.h"
#include "morse/voice_note.h"

namespace kl {

constexpr double kRampSeconds = 0.005;     // rise and fall time of a mark's edge, 0 to full [s]
constexpr double kLeadInSeconds = 0.0025;  // half an edge: where a queue on an idle output starts [s]

// --- timing and pitch ------------------------------------------------------------
// Tempos below 1 play as tempo 1.
int effectiveTempo(int tempo);
double unitSeconds(int tempo);                            // 8.4 / tempo [s]
double noteFrames(int length, int tempo, int sampleRate); // duration of one note [frames, fractional]
double noteHz(int value);                                 // 110 * 2^((value - 1) / 12) [Hz]
// The highest note value the output can carry cleanly at this rate; a higher
// value plays at this one.
int highestNote(int sampleRate);
// The edge's width and half of it, rounded up [frames], for an edge of
// `riseSeconds` (kRampSeconds unless given).
double rampFrames(int sampleRate, double riseSeconds = kRampSeconds);
int leadInFrames(int sampleRate, double riseSeconds = kRampSeconds);
// The rise time the conditions ask for [s].
double riseSecondsOf(const Conditions& conditions);

// --- the notes of one character -------------------------------------------------
// What CWCODE queues for a one-byte CP932 character in `language` (1 ENGLISH,
// 2 JAPANESE) with marks of `toneNote`; empty for a character without a row.
std::vector<VoiceNote> notesOf(const std::string& cp932Char, int language, int toneNote);

// --- offline renders -------------------------------------------------------------
// The notes played back to back as one queue at `tempo`, from an idle output:
// kLeadInSeconds of silence, the notes, and the last edge's tail. Mono floats
// in [-1, 1]. A text's notes rendered as one list sound, sample for sample,
// as the live output plays the text one CWCODE call after another when the
// program keeps up (each character starts where the one before it ended).
std::vector<float> renderNotes(const std::vector<VoiceNote>& notes, int tempo, int sampleRate, int volume = 255);
// The same under `conditions`: their rise time, and the band mixed in, drawn
// from `seed` (the same seed, the same samples). The marks keep their places.
std::vector<float> renderNotes(const std::vector<VoiceNote>& notes, int tempo, int sampleRate,
                               const Conditions& conditions, std::uint64_t seed, int volume = 255);

// A text's notes handed over a few at a time, so that a long text never has
// to be held whole: appends the next notes to `notes` (which may stay empty,
// for a character without a row) and returns true, or returns false once
// there are no more.
using NoteSource = std::function<bool(std::vector<VoiceNote>& notes)>;

// The same render for long texts: the samples are handed to `sink` in blocks
// of at most `blockFrames` instead of being kept, and the notes are pulled
// from `source` as the render reaches them. Returns the frames rendered.
using SampleSink = std::function<void(const float* samples, int frames)>;
std::int64_t renderNotesTo(const NoteSource& source, int tempo, int sampleRate, int volume, const SampleSink& sink,
                           int blockFrames = 4096);
std::int64_t renderNotesTo(const std::vector<VoiceNote>& notes, int tempo, int sampleRate, int volume,
                           const SampleSink& sink, int blockFrames = 4096);
std::int64_t renderNotesTo(const NoteSource& source, int tempo, int sampleRate, int volume, const Conditions& conditions,
                           std::uint64_t seed, const SampleSink& sink, int blockFrames = 4096);

// Frames that a render of these notes yields.
std::int64_t renderedFrames(const NoteSource& source, int tempo, int sampleRate);
std::int64_t renderedFrames(const NoteSource& source, int tempo, int sampleRate, const Conditions& conditions);
std::int64_t renderedFrames(const std::vector<VoiceNote>& notes, int tempo, int sampleRate);

// A source that hands over `notes` in one go.
NoteSource notesFrom(const std::vector<VoiceNote>& notes);

}  // namespace kl
