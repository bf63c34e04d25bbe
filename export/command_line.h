// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of keylark-export, and the conversions from its units
// (letters per minute, hertz) to the sound device's (tempo, note value).
#pragma once

#include <optional>
#include <string>

#include "export/drill_text.h"
#include "export/random_text.h"
#include "morse/conditions.h"
#include "morse/speed_units.h"

namespace kl::exporter {

struct ExportRequest {
  std::string input;          // a text file; empty or "-" for standard input
  std::string sentencesFile;  // a sentence file read by the LOAD rules, instead of `input`
  std::string output;         // the audio file; its extension picks the format
  double lpm = 100;           // [letters per minute]
  int tempo = 140;            // the tempo for `lpm`
  int toneNote = 33;          // note value of the marks
  int language = 1;           // 1 ENGLISH, 2 JAPANESE
  bool signals = false;       // frame each sentence with the opening and closing signals
  int sampleRate = 48000;     // [Hz]
  GroupsRequest groups;       // random groups instead of a text
  DrillRequest drill;         // the text as it is sent: plain, each item twice, or calls instead
  bool seedGiven = false;     // --seed was given (else the seed is drawn and reported)
  Conditions conditions;      // spacing, edge and band, as on the air; all off unless asked for
};

constexpr int kLowestRate = 8000;     // [Hz]
constexpr int kHighestRate = 192000;  // [Hz]
constexpr int kLowestNote = lowestToneNote;
constexpr int kHighestNote = highestToneNote;

// The speed box's rules (more than 22, less than 182 letters per minute;
// tempo = lpm x 7 / 5) are the trainer's own: morse/speed_units.h.
// The nearest note to `hz` (in semitones), or nothing when that falls outside
// notes 1 to 80.
std::optional<int> noteForHz(double hz);
// INT(110 * 2^((note - 1) / 12)), the hertz the trainer shows for a note.
int shownHz(int note);

// Parses argv. Returns the request, or nothing with `exitCode` set after the
// help (0) or an error message (exitBadCommand) has been printed.
std::optional<ExportRequest> parseCommandLine(int argc, const char* const* argv, int& exitCode);

}  // namespace kl::exporter
