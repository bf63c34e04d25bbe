// SPDX-License-Identifier: GPL-3.0-or-later
// What a sender's fist does, from the decoder's characters: the speed sent,
// the dah:dit ratio and the three gaps, each against the ideal 1 : 3 : 1 : 3
// : 7 in units of the sender's own speed, with their spreads; the characters
// whose timing is furthest from ideal; words whose character gaps were
// swallowed, so that they ran together. And the keying graph's marks: the
// sent ones and, above them, the ideal ones of the same characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "morse/key_decoder.h"

namespace kl {

// A length as a mean and a spread over its instances.
struct TimingFigure {
  int count = 0;
  double meanUnits = 0;  // [units of the sender's own speed]
  double spread = 0;     // coefficient of variation: standard deviation over mean (0 for fewer than two)
};

// A character sent, and how far its marks and gaps were from ideal.
struct CharacterTiming {
  std::string character;  // CP932, as decoded
  int count = 0;
  double deviationUnits = 0;  // root mean square of (length - ideal) over its marks and gaps [units]
};

// A word whose characters were sent without the gaps between them.
struct RunTogether {
  std::string intended;  // CP932: the characters that ran together
  std::string decoded;   // what the decoder made of them
};

struct FistReport {
  double unitUs = 0;           // the sender's own unit, fitted to the dits, dahs and element gaps [us]
  double lettersPerMinute = 0; // 6 s / unit
  double wordsPerMinute = 0;   // letters/min / 5
  TimingFigure dit, dah, elementGap, characterGap, wordGap;
  double dahDitRatio = 0;      // mean dah over mean dit
  std::vector<CharacterTiming> furthest;  // at most kFurthestShown, furthest first
  std::vector<RunTogether> runTogether;
};
inline constexpr std::size_t kFurthestShown = 5;

// The report of what was decoded; `intended` (CP932, "" for free keying)
// is the text the sender meant, in `language` (1 ENGLISH, 2 JAPANESE), for
// the words that ran together.
FistReport fistReport(const std::vector<DecodedCharacter>& sent, const std::string& intended = "", int language = 1);

// The report as lines of text, for the window and for a screen reader (CP932).
std::string fistReportText(const FistReport& report);

// The figures as a table (CSV, UTF-8, CRLF): one row per length and the
// speed and ratio, then one per character furthest from ideal.
std::string fistFiguresCsv(const FistReport& report);

// --- the keying graph -----------------------------------------------------------------
// A mark on the graph's time line [units from the first key-down].
struct GraphMark {
  double fromUnits = 0, toUnits = 0;
};
struct KeyingGraph {
  std::vector<GraphMark> sent;   // as keyed
  std::vector<GraphMark> ideal;  // each decoded character's ideal marks, begun where it was begun
  double lengthUnits = 0;        // to the last key-up
};
KeyingGraph keyingGraph(const std::vector<DecodedCharacter>& sent, double unitUs);

}  // namespace kl
