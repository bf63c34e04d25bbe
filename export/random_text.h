// Random letter groups as practice text: built by the trainer's own CWMAKE,
// as "2:RECEIVE RANDOM LETTERS" (or, given cram letters, "6:CRAM LESSON")
// builds them, one build after another, each build one line of the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/text_input.h"

namespace kl::exporter {

struct GroupsRequest {
  bool on = false;              // send random groups instead of a text
  int lettersRatio = 10;        // RATIO weights, 0 to 10 each
  int numbersRatio = 0;
  int symbolsRatio = 0;
  float spacing = 5;            // SPACE: 0 to 9 characters a group, 10 RANDOM
  std::string cram;             // CP932: the cram lesson's letters; empty for the letter pool
  double minutes = 0;           // builds are added until the audio lasts this long [min]; 0: one build
  std::uint64_t seed = 0;       // RND's seed
  std::string answers;          // a file for the text that was sent; empty for none
};

class RandomText {
 public:
  RandomText(const GroupsRequest& groups, int tempo, int language);

  // Back to the first build: the same seed gives the same builds.
  void restart();
  // The next build as one line, or false when enough has been built;
  // `unitsSoFar` is the length of what has been sent [units].
  bool next(TextPiece& piece, std::int64_t unitsSoFar);

  int builds() const { return builds_; }
  // What was built since the last restart, in UTF-8 as the display shows
  // it (full-width kana in JAPANESE), one line per build.
  const std::string& shown() const { return shown_; }

 private:
  GroupsRequest groups_;
  int tempo_;
  int language_;
  int builds_ = 0;
  std::string shown_;
};

}  // namespace kl::exporter
