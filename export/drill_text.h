// SPDX-License-Identifier: GPL-3.0-or-later
// The take-away drills: each item of a text (a word, a group) sounded, a
// pause, then sounded again; or the callsign speed test's calls, each once
// with a pause after it. Either way an answer key lists each item with the
// time in the file where it starts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "export/text_input.h"
#include "lessons/callsigns.h"

namespace kl::exporter {

enum class DrillStyle { Plain, Repeat, Callsigns };

struct DrillRequest {
  DrillStyle style = DrillStyle::Plain;
  int calls = 50;             // the calls of a callsigns drill, as the speed test's run
  double pauseSeconds = 3;    // [s] after each sounding, beyond the word space
};

constexpr int kFewestCalls = 1;
constexpr int kMostCalls = 1000;
constexpr double kShortestPause = 0.5;  // [s] at least a unit at the slowest tempo
constexpr double kLongestPause = 60;    // [s]
// An item longer than this is sounded in pieces of this length [characters].
constexpr std::size_t kLongestItem = 250;

// A time in the file as the key lists it, to the tenth of a second below:
// "0:07.5", "12:00.0", "1:02:03.4".
std::string keyTime(double seconds);

// The drill's pieces, each item (or each sounding of one) a line of its own,
// and its key. The times come from the note stream that sounds the pieces:
// as each line begins, `started` is told where its first character starts in
// the file.
class DrillPieces {
 public:
  using NextPiece = std::function<bool(TextPiece& piece)>;
  // Repeat: the items of the text that `text` hands over.
  DrillPieces(NextPiece text, const DrillRequest& drill, int language);
  // Callsigns: `drill.calls` calls of `language` drawn from `seed`.
  DrillPieces(const DrillRequest& drill, int language, std::uint64_t seed);

  bool next(TextPiece& piece);
  // The line handed over last starts `seconds` into the file.
  void started(double seconds);
  // The key, one line an item as it starts: its time and the item as the
  // display shows it (UTF-8, with its line end). None is kept without it.
  void keyTo(std::function<void(const std::string& line)> keyLine) { keyLine_ = std::move(keyLine); }
  int items() const { return items_; }

 private:
  bool nextItem(std::string& item);

  NextPiece text_;
  DrillRequest drill_;
  int language_;
  std::optional<CallsignDraw> calls_;
  TextPiece piece_;
  std::size_t at_ = 0;       // the next byte of `piece_`
  bool textEnded_ = false;
  std::string item_;         // CP932, the item being sounded
  int soundings_ = 0;        // of `item_`, so far
  bool keyDue_ = false;      // the line handed over last is an item's first sounding
  int items_ = 0;
  std::function<void(const std::string& line)> keyLine_;
};

}  // namespace kl::exporter
