// The notes of a whole text, sentence after sentence, as the trainer's
// playback queues them: each character's notes exactly as CWCODE queues them,
// back to back with nothing in between.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "morse/voice_note.h"

namespace kl::exporter {

struct TextNotes {
  std::vector<VoiceNote> notes;
  std::int64_t characters = 0;        // characters of the text that were sounded (spaces too)
  std::int64_t skippedCount = 0;      // characters without Morse code, every occurrence
  std::vector<std::string> skipped;   // those characters in UTF-8, each once, in order of first sight
};

struct Framing {
  int language = 1;       // 1 ENGLISH, 2 JAPANESE
  int toneNote = 33;      // note value of every mark
  bool signals = false;   // each sentence between the opening and the closing signal
};

// The CP932 characters of a text: one byte, or two for a double-byte
// character (which has no Morse code, but must not be sounded as two bytes).
std::vector<std::string_view> cp932Characters(std::string_view text);

// Sentences follow one another with a word space between two of them.
// The letters a to z are sounded as their capitals, as the playback does.
TextNotes notesOfText(const std::vector<std::string>& sentences, const Framing& framing);

}  // namespace kl::exporter
