// SPDX-License-Identifier: GPL-3.0-or-later
#include "sentences/printout.h"

#include <cstdio>

namespace kl {

namespace {

constexpr int gapBeforeSlot = 99;  // an empty line separates slot 99 on, filled or not
const char* const continuation = "   ";

// The first byte of a two-byte CP932 character.
bool isLeadByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The end of a line of at most `room` bytes from `start` (a character
// boundary), moved back so that it falls on a character boundary too.
std::size_t lineEnd(const std::string& text, std::size_t start, std::size_t room) {
  std::size_t pos = start;
  while (pos < text.size()) {
    const std::size_t width = isLeadByte(text[pos]) && pos + 1 < text.size() ? 2 : 1;
    if (pos + width - start > room) break;
    pos += width;
  }
  return pos;
}

void addEntry(std::vector<std::string>& lines, int slot, const std::string& text) {
  // The first line's 74 bytes keep the later breaks at byte 75, 150, ...
  std::size_t start = 0;
  std::size_t end = lineEnd(text, start, printedLineBytes - 1);
  lines.push_back(entryText(slot, text.substr(start, end - start)));
  while (end < text.size()) {
    start = end;
    end = lineEnd(text, start, printedLineBytes);
    lines.push_back(continuation + text.substr(start, end - start));
  }
}

}  // namespace

std::string printHeading(const platform::LocalDateTime& now) {
  char heading[64];
  std::snprintf(heading, sizeof heading, "CWTEXT.DAT %02d/%02d/%02d %02d:%02d:%02d", now.year % 100, now.month, now.day,
                now.hour, now.minute, now.second);
  return heading;
}

std::vector<std::string> printoutLines(const SentenceStore& store, const platform::LocalDateTime& now) {
  std::vector<std::string> lines{printHeading(now), ""};
  for (int slot = 0; slot < storeSlots; ++slot) {
    if (slot == gapBeforeSlot) lines.emplace_back();
    const std::string& text = store.slots[slot];
    if (!text.empty()) addEntry(lines, slot, text);
  }
  return lines;
}

}  // namespace kl
