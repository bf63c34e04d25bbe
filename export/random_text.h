// SPDX-License-Identifier: GPL-3.0-or-later
// Random letter groups as practice text: built by the trainer's own CWMAKE,
// as "2:RECEIVE RANDOM LETTERS" (or, given cram letters, "6:CRAM LESSON")
// builds them, one build after another, each build one line of the text.
// A build is handed over a group at a time, so that a text of some minutes
// ends with the group that reaches them, whatever the length of a build.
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
  double minutes = 0;           // groups are sent until the audio lasts this long [min]; 0: one build
  std::uint64_t seed = 0;       // RND's seed
  std::string answers;          // a file for the text that was sent; empty for none
};

class RandomText {
 public:
  RandomText(const GroupsRequest& groups, int tempo, int language);

  // Back to the first build: the same seed gives the same builds.
  void restart();
  // The next group of a build (its blank before it), or false when enough
  // has been sent; `unitsSoFar` is the length of what has been sent, as it
  // is heard: the stretched gaps of an effective speed and an extra word
  // space included [units].
  bool next(TextPiece& piece, double unitsSoFar);

  // Builds begun, the last perhaps cut short.
  int builds() const { return builds_; }
  // What was sent since the last restart, in UTF-8 as the display shows it
  // (full-width kana in JAPANESE), one line per build.
  const std::string& shown() const { return shown_; }

 private:
  bool enough(double unitsSoFar) const;
  void show(const std::string& cp932);

  GroupsRequest groups_;
  int tempo_;
  int language_;
  int builds_ = 0;
  std::string build_;         // CP932, the build being handed over
  std::size_t at_ = 0;        // the next byte of `build_` to hand over
  bool lineOpen_ = false;     // a build is being handed over
  bool ended_ = false;
  std::string shown_;
};

}  // namespace kl::exporter
