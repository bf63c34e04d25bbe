// SPDX-License-Identifier: GPL-3.0-or-later
// A small Morse decoder of the tests' own, to check rendered audio against
// the text it was rendered from without trusting the renderer's tables:
// envelope threshold -> key-down and key-up runs -> units -> patterns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kl::exporter::test {

struct Audio {
  int sampleRate = 0;      // [Hz]
  int format = 0;          // SF_FORMAT_* as the file reports it
  std::vector<float> samples;
};

// Reads a whole audio file; fails the test when it cannot be read.
Audio readAudio(const std::string& path);

struct KeyRun {
  bool down = false;      // a mark (tone) or a gap (silence)
  std::int64_t start = 0; // [frames]
  std::int64_t frames = 0;
};

// Where the tone's envelope is above half its peak, and where it is not. The
// envelope is the largest magnitude within a window about one tone period wide.
std::vector<KeyRun> keyRuns(const Audio& audio);

struct Decoded {
  // Patterns of dits and dahs. Between two characters (a gap of 3 units) one
  // blank; a word gap (7 units) " / "; any other gap " [n] " with n its units.
  std::string elements;
  double leadingUnits = 0;   // silence before the first mark [units]
  double trailingUnits = 0;  // silence after the last mark [units]
};

// `unitSeconds` is the length of a dit at the speed the file was made for.
Decoded decode(const Audio& audio, double unitSeconds);

// Latin letters and digits for patterns: "... --- ..." -> "SOS", " / " -> " ".
// "?" for a pattern that is not a letter or digit.
std::string latinText(const std::string& elements);

// The frequency of the tone, from the zero crossings inside the longest mark.
double toneHz(const Audio& audio);

}  // namespace kl::exporter::test
