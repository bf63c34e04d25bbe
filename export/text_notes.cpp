// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/text_notes.h"

#include <algorithm>
#include <cstdio>

#include "morse/signals.h"
#include "morse/synth.h"
#include "runtime/text.h"
#include "sentences/text_check.h"

namespace kl::exporter {
namespace {

bool isDoubleByteLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

std::size_t characterLength(std::string_view text, std::size_t at) {
  return isDoubleByteLead(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// How a skipped character is listed: itself, or its code point when it
// would not be visible.
std::string shownForm(std::string_view cp932Char) {
  const auto byte = static_cast<unsigned char>(cp932Char.front());
  if (cp932Char.size() == 1 && (byte < 0x20 || byte == 0x7F)) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", byte);
    return code;
  }
  return utf8FromCp932(cp932Char);
}

}  // namespace

std::vector<std::string_view> cp932Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = characterLength(text, i);
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

NoteStream::NoteStream(NextPiece next, const Framing& framing) : next_(std::move(next)), framing_(framing) {}

// A signal or a space between sentences: sounded, but not the text's own.
void NoteStream::sound(std::string_view character, std::vector<VoiceNote>& notes) {
  for (const VoiceNote& note : spacedNotesOf(std::string(character), framing_.language, framing_.toneNote,
                                             framing_.tempo, framing_.conditions)) {
    notes.push_back(note);
    counts_.units += 30 / note.length + note.extraUnits;
  }
}

void NoteStream::character(std::string_view c, std::vector<VoiceNote>& notes) {
  std::string character(c);
  if (character.size() == 1 && character[0] >= 'a' && character[0] <= 'z') character[0] = static_cast<char>(character[0] - 32);
  const std::size_t before = notes.size();
  sound(character, notes);
  if (notes.size() == before) {
    ++counts_.skippedCount;
    const auto byte = static_cast<unsigned char>(c.front());
    // A form feed and the old end-of-file mark Ctrl-Z do occur in texts.
    if (c.size() == 1 && isControlByte(byte)) ++counts_.controls;
    std::string shown = shownForm(c);
    if (std::find(counts_.skipped.begin(), counts_.skipped.end(), shown) == counts_.skipped.end())
      counts_.skipped.push_back(std::move(shown));
    return;
  }
  ++counts_.characters;
  if (character != " ") ++counts_.letters;
}

bool NoteStream::operator()(std::vector<VoiceNote>& notes) {
  if (ended_) return false;
  if (spacesDue_ > 0) {
    --spacesDue_;
    character(" ", notes);
    return true;
  }
  if (!dueCharacter_.empty()) {
    character(dueCharacter_, notes);
    dueCharacter_.clear();
    return true;
  }
  for (;;) {
    if (!havePiece_ || at_ >= piece_.cp932.size()) {
      if (havePiece_ && piece_.endsLine) {
        havePiece_ = false;
        heldSpaces_ = 0;
        if (inSentence_) {
          inSentence_ = false;
          if (framing_.signals)
            for (const std::string& c : closingSignal(framing_.language)) sound(c, notes);
          return true;
        }
      }
      havePiece_ = false;
      if (!next_(piece_)) {
        ended_ = true;
        return false;
      }
      havePiece_ = true;
      at_ = 0;
      if (piece_.startsLine) {
        inSentence_ = false;
        heldSpaces_ = 0;
      }
      continue;
    }
    const std::size_t length = characterLength(piece_.cp932, at_);
    const std::string_view c = std::string_view(piece_.cp932).substr(at_, length);
    at_ += length;
    if (inSentence_) {
      character(c, notes);
      return true;
    }
    // Spaces at the start of a line sound only if the line is not blank.
    if (c == " ") {
      ++heldSpaces_;
      continue;
    }
    inSentence_ = true;
    if (anySentence_) sound(" ", notes);
    if (anySentence_ && framing_.pauseUnits > 0) {
      // One rest: a unit and the rest of the pause after it.
      notes.push_back(VoiceNote{1, 0, 30, 1, framing_.pauseUnits - 1});
      counts_.units += framing_.pauseUnits;
    }
    anySentence_ = true;
    if (framing_.signals)
      for (const std::string& s : openingSignal(framing_.language)) sound(s, notes);
    if (watcher_) watcher_(counts_.units);
    spacesDue_ = heldSpaces_;
    heldSpaces_ = 0;
    dueCharacter_ = std::string(c);
    return true;
  }
}

TextNotes notesOfText(const std::vector<std::string>& sentences, const Framing& framing) {
  std::size_t next = 0;
  NoteStream stream(
      [&](TextPiece& piece) {
        if (next == sentences.size()) return false;
        piece = {sentences[next++], true, true};
        return true;
      },
      framing);
  TextNotes result;
  while (stream(result.notes)) {
  }
  result.counts = stream.counts();
  return result;
}

}  // namespace kl::exporter
