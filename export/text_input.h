// SPDX-License-Identifier: GPL-3.0-or-later
// The text of an input file, made ready to be sounded, a piece at a time.
//
// A text file may be written in code page 932 or in UTF-8 (told apart by
// whether the bytes are valid UTF-8). Either way the kana are folded to the
// half-width katakana that the code table knows, by the trainer's one set of
// kana rules (runtime/kana.h): hiragana and katakana of any width and size,
// voiced kana, wi and we, the iteration marks, and full-width Latin letters,
// digits and signs.
//
// A text is read as a stream: a line is handed over in pieces of a bounded
// size, so that any input is read in the same small memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/cp932_stream.h"
#include "runtime/kana.h"

namespace kl::exporter {

// True when `bytes` is well-formed UTF-8 (plain ASCII is).
bool isUtf8(std::string_view bytes);

// Reads a text's bytes block after block and tells what they are.
class TextScan {
 public:
  void add(std::string_view bytes);
  void finish();  // after the last block

  std::int64_t bytes() const { return bytes_; }
  // The offset of the first NUL byte, or -1.
  std::int64_t firstNul() const { return firstNul_; }
  // Valid UTF-8 throughout (a byte order mark counts as UTF-8).
  bool utf8() const { return utf8_; }
  // Holds a byte above 127.
  bool nonAscii() const { return nonAscii_; }

 private:
  std::int64_t bytes_ = 0;
  std::int64_t firstNul_ = -1;
  bool utf8_ = true;
  bool nonAscii_ = false;
  std::string carry_;  // the start of a UTF-8 sequence that the next block ends
};

// Kana folding state carried from one piece of a line to the next.
using FoldState = kana::FoldState;

// Folds a Unicode text (UTF-8) to the forms described above; still UTF-8.
std::string foldKana(std::string_view utf8, FoldState& state);
std::string foldKana(std::string_view utf8);

// One piece of a line, in CP932.
struct TextPiece {
  std::string cp932;
  bool startsLine = false;  // the first piece of its line
  bool endsLine = false;    // the last piece of its line
};

// Characters that CP932 lacks, met while converting (UTF-8, each once).
struct Unconvertible {
  std::vector<std::string> characters;
  std::int64_t count = 0;    // every occurrence
  std::int64_t invalid = 0;  // of those, bytes that are no character at all (U+FFFD)
};

// Reads blocks of bytes (`read` fills a buffer, returns the bytes read, 0 at
// the end) as lines: each line (ended by CR LF, CR or LF) is one sentence,
// handed over in pieces of at most about `pieceBytes`, blank lines too; a
// tab counts as a space. A UTF-8 byte order mark is dropped.
class TextReader {
 public:
  using ReadBlock = std::function<std::size_t(char* buffer, std::size_t size)>;
  TextReader(ReadBlock read, bool utf8, std::size_t pieceBytes = 65536);

  // The next piece; false at the end of the text.
  bool next(TextPiece& piece);
  const Unconvertible& unconvertible() const { return unconvertible_; }

 private:
  bool fill();
  std::size_t safeCut(std::size_t limit) const;
  std::string convert(std::string_view raw, bool endsLine);

  ReadBlock read_;
  bool utf8_;
  std::size_t pieceBytes_;
  std::string buffer_;       // raw bytes read and not yet handed over
  bool atEnd_ = false;       // `read_` has nothing more
  bool atLineStart_ = true;  // the next raw piece starts a line
  bool first_ = true;        // nothing read yet (for the byte order mark)
  Cp932Stream cp932_;       // a lead byte cut from its second byte waits here
  FoldState fold_;
  Unconvertible unconvertible_;
};

// A whole text at once (for small texts and tests): its non-blank lines in CP932.
struct InputText {
  std::vector<std::string> sentences;      // CP932, one per non-blank line
  std::vector<std::string> unconvertible;  // UTF-8, characters CP932 lacks, each once
  std::int64_t unconvertibleCount = 0;     // those characters, every occurrence
  bool utf8 = false;                       // the input was read as UTF-8
};
InputText textFromBytes(std::string_view bytes);

// UTF-8 text folded and converted to CP932, line ends kept (for a sentence
// file written in UTF-8).
std::string cp932OfUtf8Text(std::string_view utf8, Unconvertible& unconvertible);

}  // namespace kl::exporter
