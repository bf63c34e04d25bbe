// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder of a sender's keying fed any keying: the bytes are gaps and
// marks (two bytes each, little-endian, in units of 100 us, so from a tenth
// of a millisecond to six and a half seconds), the first byte's low bit the
// language, and a gap of zero a call of silence() at the next decision
// instead of a mark. Whatever comes, the decoder keeps its promises: its
// text is its characters' joined (one blank a word gap), every character is
// one of the language or kUnreadable, a character's marks are the pattern's,
// the next decision lies after the last key-up, and the speed is a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "morse/key_decoder.h"
#include "fuzz/check.h"  // last: its check() is a macro

namespace {

// A long keying is no different from a short one repeated, and the decoder
// reads its first characters again at every close: a few thousand events.
constexpr std::size_t kMostBytes = 8192;

std::int64_t lengthUs(const std::uint8_t* p) { return (static_cast<std::int64_t>(p[0]) | p[1] << 8) * 100; }

void checkPromises(const kl::KeyDecoder& decoder, std::int64_t lastUpUs) {
  std::string joined;
  for (const kl::DecodedCharacter& c : decoder.characters()) {
    check(!c.text.empty());
    if (c.pattern.empty()) {
      check(c.text == " ");
    } else {
      check(c.markUs.size() == c.pattern.size());
      check(c.gapUs.size() + 1 == c.markUs.size());
      for (std::int64_t us : c.markUs) check(us > 0);
    }
    joined += c.text;
  }
  check(joined == decoder.text());
  if (const auto next = decoder.nextDecisionUs()) check(*next > lastUpUs);
  check(std::isfinite(decoder.lettersPerMinute()) && decoder.lettersPerMinute() >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > kMostBytes) return 0;
  kl::KeyDecoder decoder((data[0] & 1) ? 2 : 1);
  std::int64_t nowUs = 0, lastUpUs = -1;
  for (std::size_t i = 1; i + 4 <= size; i += 4) {
    const std::int64_t gapUs = lengthUs(data + i), markUs = lengthUs(data + i + 2);
    if (gapUs == 0) {
      if (const auto next = decoder.nextDecisionUs()) {
        nowUs = *next;
        decoder.silence(nowUs);
      }
      continue;
    }
    if (markUs == 0) continue;
    const std::int64_t downUs = nowUs + gapUs;
    nowUs = downUs + markUs;
    decoder.mark(downUs, nowUs);
    lastUpUs = nowUs;
    checkPromises(decoder, lastUpUs);
  }
  // The silence after the last mark closes the character, then the word.
  for (int k = 0; k < 4; ++k) {
    const auto next = decoder.nextDecisionUs();
    if (!next) break;
    check(*next > lastUpUs && *next >= nowUs);
    nowUs = *next;
    decoder.silence(nowUs);
  }
  check(!decoder.nextDecisionUs());
  checkPromises(decoder, lastUpUs);
  return 0;
}
