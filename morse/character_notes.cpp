// SPDX-License-Identifier: GPL-3.0-or-later
// How a row of the code table becomes voice notes: a mark and a one-unit rest
// per element, two more units after the last one.
#include <cstdint>

#include "morse/code_table.h"
#include "morse/synth.h"

namespace kl {
namespace {

constexpr std::int16_t kDitLength = 30;    // one unit
constexpr std::int16_t kDahLength = 10;    // three units
constexpr std::int16_t kElementRest = 30;  // one unit after every element
constexpr std::int16_t kExtraRest = 15;    // two units: end of a character, half a word space

void addRest(std::vector<VoiceNote>& notes, std::int16_t length) { notes.push_back({1, 0, length, 1}); }

void addPattern(std::vector<VoiceNote>& notes, const std::string& pattern, int toneNote) {
  for (char element : pattern) {
    notes.push_back({1, static_cast<std::int16_t>(toneNote), element == '-' ? kDahLength : kDitLength, 1});
    addRest(notes, kElementRest);
  }
  addRest(notes, kExtraRest);
}

}  // namespace

std::vector<VoiceNote> notesOf(const std::string& cp932Char, int language, int toneNote) {
  std::vector<VoiceNote> notes;
  const CodeRow* row = findRow(cp932Char, language);
  if (!row) return notes;
  switch (row->sound) {
    case RowSound::Pattern:
      addPattern(notes, row->pattern, toneNote);
      break;
    case RowSound::WordSpace:
      addRest(notes, kExtraRest);
      addRest(notes, kExtraRest);
      break;
    case RowSound::HrHr:
      // H R, a pause, H R, a longer pause: 36 notes, 48 units.
      for (int pair = 0; pair < 2; ++pair) {
        addPattern(notes, "....", toneNote);
        addPattern(notes, ".-.", toneNote);
        addRest(notes, kExtraRest);
        if (pair == 1) {
          addRest(notes, kExtraRest);
          addRest(notes, kExtraRest);
        }
      }
      break;
  }
  return notes;
}

}  // namespace kl
