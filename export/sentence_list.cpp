// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/sentence_list.h"

#include <algorithm>

#include "export/export_error.h"
#include "seams/files.h"
#include "sentences/sentence_file.h"

namespace kl::exporter {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file stays open only while it is read, whatever ends the reading.
struct OpenFile {
  int handle;
  ~OpenFile() { platform::closeFile(handle); }
};

// Where the bytes read so far can be cut without splitting a line for the
// UTF-8 conversion (which joins a kana with the sound mark after it): after
// the last line end, or, in a line longer than any sentence may be, after
// the last whole character; 0 when neither is there yet.
size_t convertibleEnd(std::string_view pending, bool atEnd) {
  if (atEnd) return pending.size();
  const size_t end = pending.find_last_of("\r\n");
  if (end != std::string_view::npos) return end + 1;
  if (pending.size() <= maxSentenceBytes) return 0;
  size_t cut = pending.size();
  while (cut > 0 && (static_cast<unsigned char>(pending[cut - 1]) & 0xC0) == 0x80) --cut;  // continuation bytes
  return cut > 0 && static_cast<unsigned char>(pending[cut - 1]) >= 0xC0 ? cut - 1 : cut;
}

}  // namespace

SentenceList sentencesOfFile(const std::string& path) {
  // Opened and read as LOAD opens and reads a sentence file: only a regular
  // file, a piece at a time, the holes of a sparse file skipped, and no
  // further than the list goes.
  const platform::OpenedFile opened = platform::openFileForReading(path);
  if (opened.error != 0) throw ExportError("cannot read " + path + ": " + opened.message);
  const OpenFile file{opened.handle};
  SentenceList sentences;
  SentenceFileReading reading = startSentenceFile(0, 0);
  constexpr std::size_t kPieceBytes = 65536;
  platform::FilePiece piece;
  // The encoding is told by the first bytes above 127: a file whose first
  // piece from there is valid UTF-8 is read as UTF-8, whatever LOAD would
  // make of it. The ASCII lines before it read alike in either encoding.
  enum class Encoding { notYetKnown, cp932, utf8 } encoding = Encoding::notYetKnown;
  std::string pending;  // bytes read and not yet fed, NUL bytes dropped (as LOAD drops them)
  for (bool atEnd = false; !atEnd && !reading.ended;) {
    platform::readFilePiece(file.handle, kPieceBytes, piece, true);
    if (piece.error != 0) throw ExportError("cannot read " + path + ": " + piece.message);
    atEnd = piece.bytes.empty();
    std::copy_if(piece.bytes.begin(), piece.bytes.end(), std::back_inserter(pending), [](char c) { return c != '\0'; });
    if (encoding == Encoding::notYetKnown) {
      const auto high = std::find_if(pending.begin(), pending.end(), [](char c) { return (c & 0x80) != 0; });
      if (high != pending.end()) {
        const auto firstHigh = static_cast<size_t>(high - pending.begin());
        // A whole piece of it, if the file has that much.
        if (!atEnd && pending.size() - firstHigh < kPieceBytes) continue;
        TextScan scan;
        scan.add(std::string_view(pending).substr(firstHigh, kPieceBytes));
        if (atEnd) scan.finish();
        encoding = scan.utf8() ? Encoding::utf8 : Encoding::cp932;
        if (encoding == Encoding::utf8) {
          if (pending.starts_with(kByteOrderMark)) pending.erase(0, kByteOrderMark.size());
          sentences.notes.push_back(path +
                                    " is UTF-8, not code page 932 as FILES > LOAD reads a sentence file: it was read as UTF-8");
        }
      }
    }
    if (encoding == Encoding::utf8) {
      const size_t cut = convertibleEnd(pending, atEnd);
      if (cut > 0) feedSentenceFile(reading, cp932OfUtf8Text(std::string_view(pending).substr(0, cut), sentences.unconvertible));
      pending.erase(0, cut);
    } else {
      feedSentenceFile(reading, pending);
      pending.clear();
    }
  }
  endSentenceFile(reading);

  const SentenceFileRead& read = reading.read;
  sentences.list = read.all;
  switch (read.end) {
    case SentenceFileEnd::EndOfFile:
      break;
    case SentenceFileEnd::EndMarker:
      sentences.notes.push_back("the list ends at line " + std::to_string(read.endLine) +
                                " (an empty line or /E); the lines after it were not sent");
      break;
    case SentenceFileEnd::FullRange:
      sentences.notes.push_back("the reading stopped at " + std::to_string(maxSentences) +
                                " sentences of one language, as FILES > LOAD stops; the lines after them were not sent");
      break;
    case SentenceFileEnd::LineTooLong:
      throw ExportError(path + ": line " + std::to_string(read.endLine) + " is longer than " +
                        std::to_string(maxSentenceBytes) + " bytes");
  }
  return sentences;
}

}  // namespace kl::exporter
