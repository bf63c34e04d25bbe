// SPDX-License-Identifier: GPL-3.0-or-later
// keylark-export's text reader fed any bytes, in blocks and pieces of any
// size: the scan and the reader always end, a piece never holds a line end,
// and the lines of any bytes (and what of them could not be converted) come
// out the same whatever the block and piece sizes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "export/text_input.h"
#include "fuzz/check.h"  // last: its check() is a macro

namespace {

// The whole text's lines, read in blocks of `block` bytes and pieces of
// about `pieceBytes`.
std::string linesOf(std::string_view text, bool utf8, std::size_t block, std::size_t pieceBytes,
                    kl::exporter::Unconvertible* unconvertible) {
  std::size_t at = 0;
  kl::exporter::TextReader reader(
      [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min({size, block, text.size() - at});
        std::copy_n(text.data() + at, n, buffer);
        at += n;
        return n;
      },
      utf8, pieceBytes);
  std::string lines;
  kl::exporter::TextPiece piece;
  while (reader.next(piece)) {
    check(piece.cp932.find_first_of("\r\n") == std::string::npos);
    lines += piece.cp932;
    if (piece.endsLine) lines += '\n';
  }
  *unconvertible = reader.unconvertible();
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t block = 1 + data[0] % 32, pieceBytes = 8 + data[1] % 64;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

  kl::exporter::TextScan scan;
  for (std::size_t at = 0; at < text.size(); at += block) scan.add(text.substr(at, block));
  scan.finish();
  kl::exporter::TextScan whole;
  whole.add(text);
  whole.finish();
  check(scan.utf8() == whole.utf8() && scan.firstNul() == whole.firstNul() && scan.bytes() == whole.bytes());

  // Bytes that are no character too (a lead byte without its second byte, a
  // pair the code page lacks): the lines and what could not be converted are
  // the same whatever the block and piece sizes.
  kl::exporter::Unconvertible atOnce, inPieces;
  const std::string lines = linesOf(text, scan.utf8(), 65536, 65536, &atOnce);
  check(linesOf(text, scan.utf8(), block, pieceBytes, &inPieces) == lines);
  check(inPieces.count == atOnce.count && inPieces.invalid == atOnce.invalid &&
        inPieces.characters == atOnce.characters);
  kl::exporter::textFromBytes(text);
  return 0;
}
