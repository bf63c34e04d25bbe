// keylark-export's text reader fed any bytes, in blocks and pieces of any
// size: the scan and the reader always end, a piece never holds a line end,
// and the lines of a text come out the same whatever the block size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "export/text_input.h"

namespace {

// A failed check is a finding: its line is said, then libFuzzer keeps the input.
void checkAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}
#define check(ok) checkAt((ok), __LINE__)

// The whole text's lines, read in blocks of `block` bytes and pieces of
// about `pieceBytes`.
std::string linesOf(std::string_view text, bool utf8, std::size_t block, std::size_t pieceBytes, bool* broken = nullptr) {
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
  if (broken) *broken = reader.unconvertible().invalid > 0;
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

  // In a text of bytes that are no character, how a broken two-byte pair is
  // read may still depend on where a piece ends (known; such a text is
  // refused as no text before it is sounded): the lines must agree for texts.
  bool broken = false;
  const std::string lines = linesOf(text, scan.utf8(), 65536, 65536, &broken);
  if (!broken) check(linesOf(text, scan.utf8(), block, pieceBytes) == lines);
  kl::exporter::textFromBytes(text);
  return 0;
}
