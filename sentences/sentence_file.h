// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a sentence file, as a pure function of its bytes.
//
// A sentence file is CP932 text, one item per line, read from the start:
//   - a line that is empty or exactly "/E" ends the list (the rest is ignored);
//     so does a line of one single blank, which looks empty to whoever wrote
//     the file;
//   - one leading blank is removed (only one);
//   - a line that then begins with "@" is a comment;
//   - the first byte chooses the language: below 0xA0 English, above 0xA0
//     Japanese (half-width katakana); a line beginning with 0xA0 is skipped;
//   - the line is kept byte for byte otherwise.
// Lines end at CR LF, LF CR, a CR alone or an LF alone. NUL bytes are dropped.
// A Ctrl-Z (26) that is the last byte of the file is not text. The last line
// counts even without a line end. Reading stops before the next line as soon
// as either language holds maxSentences, and at a line longer than
// maxSentenceBytes (counted without its NUL bytes).
//
// Used by LOAD and by tools that read sentence files the same way. A file can
// be read whole (parseSentenceFile) or piece by piece as it is read
// (startSentenceFile, feedSentenceFile, endSentenceFile): then what the
// reading keeps is its sentences and the one line under way, whatever the
// size of the file, and it tells when the rest of the file need not be read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

inline constexpr int maxSentences = 99;                  // per language
inline constexpr std::size_t maxSentenceBytes = 32767;   // per line

enum class SentenceFileEnd {
  EndOfFile,    // every line was read
  EndMarker,    // an empty line, "/E" or a line of one blank
  FullRange,    // a language reached maxSentences with lines left unread
  LineTooLong,  // a line longer than maxSentenceBytes; nothing from it on is read
};

struct SentenceFileRead {
  std::vector<std::string> english;    // CP932, in file order
  std::vector<std::string> japanese;   // CP932, in file order
  SentenceFileEnd end = SentenceFileEnd::EndOfFile;
  int endLine = 0;                     // 1-based line at which the reading stopped (EndMarker, LineTooLong); else 0
  std::vector<std::string> all;        // both languages together, in file order (for tools that play them all)
};

// The sentences a file adds to a store that already holds `englishCount`
// and `japaneseCount` sentences (0 for a fresh list), and how the reading
// ended. Never more than maxSentences - count are returned per language.
SentenceFileRead parseSentenceFile(std::string_view bytes, int englishCount, int japaneseCount);

// A reading under way, piece by piece.
struct SentenceFileReading {
  SentenceFileRead read;
  int englishCount = 0;      // held by the store before this file
  int japaneseCount = 0;
  bool ended = false;        // read.end is final; the rest of the file is not needed
  std::string line;          // the line under way, NUL bytes dropped, at most maxSentenceBytes
  bool lineStarted = false;  // a byte of the line under way was read (a NUL counts)
  bool lineTooLong = false;
  char pairedEnd = 0;        // after CR the LF, after LF the CR, that belongs to the same line end
  bool ctrlZHeld = false;    // the last byte so far was Ctrl-Z: text, unless the file ends there
  int lineNumber = 0;
};

SentenceFileReading startSentenceFile(int englishCount, int japaneseCount);
// The next bytes of the file. Returns false once the reading has ended.
bool feedSentenceFile(SentenceFileReading& reading, std::string_view bytes);
// The file has no more bytes: the last line counts, and the reading ends.
void endSentenceFile(SentenceFileReading& reading);

}  // namespace kl
