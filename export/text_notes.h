// SPDX-License-Identifier: GPL-3.0-or-later
// The notes of a whole text, sentence after sentence, as the trainer's
// playback queues them: each character's notes exactly as CWCODE queues them,
// back to back with nothing in between. Made character by character as the
// render asks for them, so that a text of any length costs the same memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/text_input.h"
#include "morse/conditions.h"
#include "morse/voice_note.h"

namespace kl::exporter {

struct Framing {
  int language = 1;       // 1 ENGLISH, 2 JAPANESE
  int toneNote = 33;      // note value of every mark
  bool signals = false;   // each sentence between the opening and the closing signal
  int tempo = 140;        // the tempo the notes are sent at (for the effective speed)
  Conditions conditions;  // the spacing of the characters (the band is the render's)
  double pauseUnits = 0;  // silence after the word space between two sentences, for a drill; 0 or at least 1 [units]
};

// What a text held, counted as its notes were made.
struct TextCounts {
  std::int64_t characters = 0;        // characters of the text that were sounded (spaces too)
  std::int64_t letters = 0;           // of those, the ones that are not spaces
  std::int64_t skippedCount = 0;      // characters without Morse code, every occurrence
  std::int64_t controls = 0;          // of those, control characters, which no text holds (a tab is a space)
  std::vector<std::string> skipped;   // those characters in UTF-8, each once, in order of first sight
  double units = 0;                   // the length of the text's notes, stretched gaps included [units]
};

// The CP932 characters of a text: one byte, or two for a double-byte
// character (which has no Morse code, but must not be sounded as two bytes).
std::vector<std::string_view> cp932Characters(std::string_view text);

// Turns the pieces of a text into notes. Sentences (lines that are not
// blank) follow one another with a word space between two of them. The
// letters a to z are sounded as their capitals, as the playback does.
class NoteStream {
 public:
  using NextPiece = std::function<bool(TextPiece& piece)>;
  NoteStream(NextPiece next, const Framing& framing);

  // Appends the notes of the next character (none for one without Morse
  // code); false at the end of the text. Fits NoteSource.
  bool operator()(std::vector<VoiceNote>& notes);
  const TextCounts& counts() const { return counts_; }
  // `watcher` is told, as each sentence begins, the length of what has been
  // sounded before its first character [units].
  void watchSentences(std::function<void(double units)> watcher) { watcher_ = std::move(watcher); }

 private:
  void sound(std::string_view character, std::vector<VoiceNote>& notes);
  void character(std::string_view character, std::vector<VoiceNote>& notes);

  NextPiece next_;
  Framing framing_;
  TextCounts counts_;
  TextPiece piece_;
  std::size_t at_ = 0;             // next byte of `piece_`
  bool havePiece_ = false;
  bool inSentence_ = false;        // the current line has had a character that is not a space
  std::int64_t heldSpaces_ = 0;    // spaces at the start of the current line, not yet known to be sounded
  std::int64_t spacesDue_ = 0;     // those spaces, now to be sounded one call after another
  std::string dueCharacter_;       // the character after them
  bool anySentence_ = false;       // a sentence has been sounded
  bool ended_ = false;
  std::function<void(double units)> watcher_;
};

// A whole text's notes at once (for small texts and tests).
struct TextNotes {
  std::vector<VoiceNote> notes;
  TextCounts counts;
};
TextNotes notesOfText(const std::vector<std::string>& sentences, const Framing& framing);

}  // namespace kl::exporter
