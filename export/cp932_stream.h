// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 932 read in pieces: a two-byte character may be cut between two
// pieces, so a lead byte at the end of one piece waits for the next piece
// instead of being read as a byte that is no character. The pieces of a
// line, read one after another, give what the whole line read at once gives,
// however the line was cut (bytes that are no character too: each becomes
// U+FFFD, and the byte after it is read again as the start of a character).
#pragma once

#include <string>
#include <string_view>

namespace kl::exporter {

class Cp932Stream {
 public:
  Cp932Stream();
  ~Cp932Stream();
  Cp932Stream(const Cp932Stream&) = delete;
  Cp932Stream& operator=(const Cp932Stream&) = delete;

  // The UTF-8 of `bytes` after what waits from before. With `endsLine` a lead
  // byte left at the end is no character (U+FFFD); otherwise it waits.
  std::string decode(std::string_view bytes, bool endsLine);
  // Drops a waiting byte (a new text).
  void reset() { waiting_.clear(); }

 private:
  void* cd_;             // iconv_t
  std::string waiting_;  // the start of a character that the next piece ends
};

}  // namespace kl::exporter
