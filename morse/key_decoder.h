// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder of a sender's keying: marks in, text out, no speed given.
//
// A mark is a key-down to key-up; the gap before it is the key-up before.
// Marks are told dit or dah, and gaps element, character or word, by
// thresholds that follow the sender: the unit from every mark and gap
// (morse/key_unit_tracker.h), and the sender's own proportions in units: a
// dit and a dah as keyed (the threshold halfway between them), the gap
// inside a character (a character closes at twice it), and the gaps between
// characters and between words, estimated apart from the recent long gaps,
// so that sending with stretched gaps (Farnsworth) reads as it is meant and
// a change of speed leaves them as they are. A character is given as soon as
// the gap after it is long enough to be a character gap, or when silence()
// finds the key up that long; a pattern without a character in the
// language's code table is given as kUnreadable, never dropped.
//
// Some characters are read again when one closes, by what is known then:
// the first ones, keyed before the sender was known (a first mark alone is a
// dit or a dah; the first long gap a stretched character gap or a word gap),
// until kCharactersReadAgain have been given; and after a change of speed,
// the last few read at the old unit, once the new one has settled. So the
// start of text() and characters(), and their last few characters after a
// change of speed, may change.
// In ENGLISH the letters, digits and signs of the code table are read; in
// JAPANESE what the kana lock types: the half-width kana, "ﾞ" and "ﾟ", the
// digits and Wabun's signs ("ｰ" "､" "｣" and its own brackets).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "morse/key_unit_tracker.h"

namespace kl {

// Shown for a pattern that is no character of the code (CP932 "〓").
inline constexpr const char kUnreadable[] = "\x81\xac";

// One decoded character with its timing, for the live text and for the
// judging of a fist.
struct DecodedCharacter {
  std::string text;                 // CP932: one character, kUnreadable, or " " for a word gap
  std::string pattern;              // ".-" as keyed; "" for a word gap
  std::vector<std::int64_t> markUs; // each mark's length [us]
  std::vector<std::int64_t> gapUs;  // each gap inside the character [us]
  // The gap that closed it [us] (for a word gap, and the character before
  // it, the whole gap); 0 while the key has not come down again.
  std::int64_t gapAfterUs = 0;
  std::int64_t startUs = 0;         // its first key-down [us]; for a word gap the key-up it began at
};

class KeyDecoder {
 public:
  // While no more characters than this have been given, each one closed
  // reads them all again.
  static constexpr int kCharactersReadAgain = 24;

  // `language`: 1 ENGLISH (International Morse), 2 JAPANESE (Wabun).
  explicit KeyDecoder(int language = 1);
  void reset(int language);

  // A mark from `downUs` to `upUs` (monotonic [us]); marks come in order.
  void mark(std::int64_t downUs, std::int64_t upUs);
  // The key has stayed up until `nowUs`: closes the open character, and the
  // word, once the gap is long enough. Only while the key is up: a mark is
  // handed over at its key-up, so a call while the key is down would close
  // a character that has not ended.
  void silence(std::int64_t nowUs);
  // When silence() would next close something [us]; empty when nothing is open.
  std::optional<std::int64_t> nextDecisionUs() const;

  // The text decoded so far (CP932), words separated by one space.
  const std::string& text() const;
  // The characters behind it, in order.
  const std::vector<DecodedCharacter>& characters() const;
  // The marks of the character still being keyed (".-"), "" none.
  const std::string& openPattern() const;
  // The sender's speed as the decoder reads it [letters/min], from the
  // length of the unit it has settled on; 0 until it has settled.
  double lettersPerMinute() const;

 private:
  double markThresholdUs() const;       // a longer mark is a dah
  double characterThresholdUs() const;  // a longer gap closes the character
  double wordThresholdUs() const;       // a longer gap closes the word too
  void gapEnded(std::int64_t gapUs);
  void closeCharacter(std::int64_t gapAfterUs);
  void closeWord(std::int64_t gapAfterUs);
  void appendCharacter(DecodedCharacter c);
  void appendWordGap(std::int64_t startUs, std::int64_t gapAfterUs);
  void learnLongGap(double gapUs);
  std::size_t firstToReadAgain() const;
  double misfit(const DecodedCharacter& c, double unitUs) const;
  void readAgainFrom(std::size_t from);
  std::string patternOf(const std::vector<std::int64_t>& markUs) const;

  int language_ = 1;
  std::string text_, open_;
  std::vector<DecodedCharacter> characters_;
  std::vector<double> readAtUnitUs_;  // for each of characters_, the unit it was read at [us]
  DecodedCharacter current_{};  // the character being keyed; no marks while none is
  std::optional<std::int64_t> lastUpUs_;  // the last key-up [us]; none before the first mark
  bool wordOpen_ = false;       // a character has been given since the last word gap
  // Characters given by silence() whose gapAfterUs waits for the next key-down.
  std::size_t gapPendingFrom_ = 0;
  KeyUnitTracker unit_;
  // A length as the sender keys it [units of the tracker's estimate]: the
  // mean of all so far, then of the recent ones (each moving it by a share).
  struct Proportion {
    double units = 1;
    int count = 0;
    void learn(double sample, double lowest, double highest);
  };
  // A dit, a dah and a gap inside a character as keyed; the gaps between
  // characters and between words, which stretched spacing lengthens [units].
  Proportion dit_{1}, dah_{3}, elementGap_{1};
  double characterGapUnits_ = 3, wordGapUnits_ = 7;
  // The last gaps between characters or words, oldest first, in units and [us].
  std::vector<double> recentLongGapsUnits_, recentLongGapsUs_;
  int charactersGiven_ = 0;
};

}  // namespace kl
