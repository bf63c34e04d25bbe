#include "export/text_notes.h"

#include <algorithm>

#include "morse/signals.h"
#include "morse/synth.h"
#include "platform/text.h"

namespace kl::exporter {
namespace {

bool isDoubleByteLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

void append(std::vector<VoiceNote>& notes, const std::vector<VoiceNote>& more) {
  notes.insert(notes.end(), more.begin(), more.end());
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
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = isDoubleByteLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

TextNotes notesOfText(const std::vector<std::string>& sentences, const Framing& framing) {
  TextNotes result;
  auto sound = [&](const std::string& character) { append(result.notes, notesOf(character, framing.language, framing.toneNote)); };
  const std::vector<std::string> opening = openingSignal(framing.language);
  const std::vector<std::string> closing = closingSignal(framing.language);
  bool first = true;
  for (const std::string& sentence : sentences) {
    if (!first) sound(" ");
    first = false;
    if (framing.signals)
      for (const std::string& c : opening) sound(c);
    for (std::string_view c : cp932Characters(sentence)) {
      std::string character(c);
      if (character.size() == 1 && character[0] >= 'a' && character[0] <= 'z') character[0] = static_cast<char>(character[0] - 32);
      std::vector<VoiceNote> notes = notesOf(character, framing.language, framing.toneNote);
      if (notes.empty()) {
        ++result.skippedCount;
        std::string shown = shownForm(c);
        if (std::find(result.skipped.begin(), result.skipped.end(), shown) == result.skipped.end())
          result.skipped.push_back(std::move(shown));
        continue;
      }
      append(result.notes, notes);
      ++result.characters;
    }
    if (framing.signals)
      for (const std::string& c : closing) sound(c);
  }
  return result;
}

}  // namespace kl::exporter
