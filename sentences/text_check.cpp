// SPDX-License-Identifier: GPL-3.0-or-later
#include "sentences/text_check.h"

#include "runtime/text.h"

namespace kl {

bool isControlByte(unsigned char byte) {
  return (byte < 0x20 || byte == 0x7F) && byte != '\t' && byte != '\f' && byte != 0x1A && byte != '\r' &&
         byte != '\n';
}

void tallyCp932(std::string_view cp932, TextTally& tally) {
  // Read as Unicode, so that a character is what the code page makes of the
  // bytes: each byte it cannot read is one U+FFFD.
  const std::string utf8 = utf8FromCp932(cp932);
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead != ' ' && lead != '\t') {
      ++tally.characters;
      if ((length == 1 && isControlByte(lead)) || std::string_view(utf8).substr(i, length) == kReplacement)
        ++tally.notText;
    }
    i += length;
  }
}

bool isText(const TextTally& tally) { return tally.notText * 100 <= tally.characters; }

std::string notTextShare(const TextTally& tally) {
  const std::int64_t all = tally.characters > 0 ? tally.characters : 1;
  return std::to_string(tally.notText) + " of its " + std::to_string(tally.characters) + " characters (" +
         std::to_string(tally.notText * 100 / all) + "%) are control characters or bytes that are no character";
}

}  // namespace kl
