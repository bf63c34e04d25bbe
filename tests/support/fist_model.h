// SPDX-License-Identifier: GPL-3.0-or-later
// A human sender's keying, for the tests and benches of what reads a key:
// a text in either language turned into key-down and key-up times, every
// mark and gap jittered, the speed drifting or jumping, the dah stretched or
// shortened, the gaps between characters and words stretched.
//
// Each mark and gap is its ideal length plus a normal jitter of `jitterUnits`
// units (at the speed of that moment), never shorter than a tenth of a unit;
// the draws come from std::mt19937_64 seeded with `seed` alone, so a fist
// with the same fields keys the same times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kl {
class KeyDecoder;
}

namespace kl::test {

struct Fist {
  double lettersPerMinute = 100;  // the characters' speed at the start [letters/min]
  // The speed wanders by up to this share of it over the text, along one
  // period of a sine (0.2: from 20 % faster to 20 % slower and back).
  double drift = 0;
  // From the character at `jumpAt` on (counted in the text, blanks too), the
  // speed is `jumpLettersPerMinute` instead; jumpAt 0 never.
  std::size_t jumpAt = 0;
  double jumpLettersPerMinute = 0;  // [letters/min]
  double dahDitRatio = 3.0;         // a dah's length in dits
  double jitterUnits = 0;           // σ of every mark's and gap's jitter [units]
  // The gaps between characters and words as heard at this effective speed
  // (stretched by the ARRL formula); 0 none [letters/min].
  double effectiveLettersPerMinute = 0;
  std::uint64_t seed = 1;
};

struct KeyedMark {
  std::int64_t downUs = 0, upUs = 0;  // [us]
};

// The keying of `cp932` (one byte a character; a blank is a word gap) in
// `language` (1 ENGLISH, 2 JAPANESE), the first key-down at `startUs`.
// A character the code cannot send throws std::invalid_argument.
std::vector<KeyedMark> keyText(const std::string& cp932, int language, const Fist& fist, std::int64_t startUs = 0);

// The keying of one pattern (".-"), ideal, at `unitUs`, from `startUs`.
std::vector<KeyedMark> keyPattern(const std::string& pattern, std::int64_t unitUs, std::int64_t startUs);

// Hands `marks` to `decoder` as a listening session does: before each
// key-down, silence at every moment the decoder names that comes first; after
// the last mark, silence until nothing is open.
void keyInto(KeyDecoder& decoder, const std::vector<KeyedMark>& marks);

// A text of `words` words drawn from `sample`'s (blank-separated), seeded.
std::string shuffledWords(const std::string& sample, std::size_t words, std::uint64_t seed);

// What `decoder` reads of `cp932` keyed by `fist` (keyInto), without the
// blank that silence after the last word gives.
std::string readBack(const std::string& cp932, int language, const Fist& fist);

// A sample English text and a Japanese one (CP932, half-width kana), words
// separated by single blanks: what the decoder's tests and bench send.
std::string englishSample();
std::string japaneseSample();

}  // namespace kl::test
