#include "export/sentence_list.h"

#include <algorithm>

#include "export/export_error.h"
#include "export/input_file.h"
#include "sentences/sentence_file.h"

namespace kl::exporter {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Line ends in `text`: CR LF, CR or LF, each one.
int lineEnds(std::string_view text) {
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++count;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++count;
  }
  return count;
}

// Where the bytes read so far can be cut so that every line before the cut
// is whole and a CR LF is not split: after the last line end that is known
// to be complete; 0 when there is none yet.
size_t wholeLines(std::string_view pending) {
  size_t end = pending.find_last_of("\r\n");
  if (end == std::string_view::npos) return 0;
  if (pending[end] == '\r' && end + 1 == pending.size()) {
    // Perhaps the first half of CR LF: cut before this line end instead.
    if (end == 0) return 0;
    end = pending.find_last_of("\r\n", end - 1);
    if (end == std::string_view::npos) return 0;
  }
  return end + 1;
}

}  // namespace

SentenceList sentencesOfFile(const std::string& path) {
  // One reading, from the start, no further than LOAD reads.
  InputFile input(path, false);
  SentenceList sentences;
  char block[65536];
  // The encoding is told by the first bytes above 127: a file whose first
  // block from there is valid UTF-8 is read as UTF-8, whatever LOAD would
  // make of it. The ASCII lines before it read alike in either encoding.
  enum class Encoding { notYetKnown, cp932, utf8 } encoding = Encoding::notYetKnown;
  int english = 0, japanese = 0, linesBefore = 0;
  std::string pending;  // bytes read and not yet parsed, NUL bytes dropped (as LOAD drops them)
  for (bool atEnd = false; !atEnd;) {
    const std::size_t got = input.read(block, sizeof block);
    atEnd = got == 0;
    std::copy_if(block, block + got, std::back_inserter(pending), [](char c) { return c != '\0'; });
    if (encoding == Encoding::notYetKnown) {
      const auto high = std::find_if(pending.begin(), pending.end(), [](char c) { return (c & 0x80) != 0; });
      if (high != pending.end()) {
        const auto firstHigh = static_cast<size_t>(high - pending.begin());
        // A whole block of it, if the file has that much.
        if (!atEnd && pending.size() - firstHigh < sizeof block) continue;
        TextScan scan;
        scan.add(std::string_view(pending).substr(firstHigh, sizeof block));
        if (atEnd) scan.finish();
        encoding = scan.utf8() ? Encoding::utf8 : Encoding::cp932;
        if (encoding == Encoding::utf8) {
          if (pending.starts_with(kByteOrderMark)) pending.erase(0, kByteOrderMark.size());
          sentences.notes.push_back(path +
                                    " is UTF-8, not code page 932 as FILES > LOAD reads a sentence file: it was read as UTF-8");
        }
      }
    }
    const bool utf8 = encoding == Encoding::utf8;
    // Whole lines only, but a line without an end longer than any sentence
    // may be is too long whatever follows.
    size_t cut = atEnd ? pending.size() : wholeLines(pending);
    if (cut == 0 && pending.size() > maxSentenceBytes + 1) cut = pending.size();
    if (cut == 0) continue;

    const std::string_view chunk = std::string_view(pending).substr(0, cut);
    const SentenceFileRead read =
        parseSentenceFile(utf8 ? cp932OfUtf8Text(chunk, sentences.unconvertible) : std::string(chunk), english, japanese);
    sentences.list.insert(sentences.list.end(), read.all.begin(), read.all.end());
    english += static_cast<int>(read.english.size());
    japanese += static_cast<int>(read.japanese.size());
    switch (read.end) {
      case SentenceFileEnd::EndOfFile:
        break;
      case SentenceFileEnd::EndMarker:
        sentences.notes.push_back("the list ends at line " + std::to_string(linesBefore + read.endLine) +
                                  " (an empty line or /E); the lines after it were not sent");
        return sentences;
      case SentenceFileEnd::FullRange:
        sentences.notes.push_back("the reading stopped at " + std::to_string(maxSentences) +
                                  " sentences of one language, as FILES > LOAD stops; the lines after them were not sent");
        return sentences;
      case SentenceFileEnd::LineTooLong:
        throw ExportError(path + ": line " + std::to_string(linesBefore + read.endLine) + " is longer than " +
                          std::to_string(maxSentenceBytes) + " bytes");
    }
    linesBefore += lineEnds(chunk);
    pending.erase(0, cut);
  }
  return sentences;
}

}  // namespace kl::exporter
