#include "sentences/sentence_file.h"

namespace kl {

namespace {

constexpr char cr = '\r', lf = '\n', nul = '\0', ctrlZ = '\x1a';
constexpr unsigned char firstKanaByte = 0xA0;   // below: English; above: Japanese; equal: skipped

// One line from `pos` (NUL bytes dropped); `pos` moves past its line end.
// Stops collecting once the line is known to be too long, but still moves
// past it, so a huge line costs no memory.
std::string takeLine(std::string_view bytes, std::size_t& pos, bool& tooLong) {
  std::string line;
  tooLong = false;
  while (pos < bytes.size()) {
    const char c = bytes[pos++];
    if (c == lf) break;
    if (c == cr) {
      if (pos < bytes.size() && bytes[pos] == lf) ++pos;
      break;
    }
    if (c == nul) continue;
    if (line.size() == maxSentenceBytes) {
      tooLong = true;
      continue;
    }
    line.push_back(c);
  }
  return line;
}

}  // namespace

SentenceFileRead parseSentenceFile(std::string_view bytes, int englishCount, int japaneseCount) {
  if (!bytes.empty() && bytes.back() == ctrlZ) bytes.remove_suffix(1);

  SentenceFileRead read;
  std::size_t pos = 0;
  int lineNumber = 0;
  for (;;) {
    if (pos >= bytes.size()) {
      read.end = SentenceFileEnd::EndOfFile;
      return read;
    }
    const int english = englishCount + static_cast<int>(read.english.size());
    const int japanese = japaneseCount + static_cast<int>(read.japanese.size());
    if (english >= maxSentences || japanese >= maxSentences) {
      read.end = SentenceFileEnd::FullRange;
      return read;
    }

    bool tooLong = false;
    std::string line = takeLine(bytes, pos, tooLong);
    ++lineNumber;
    if (tooLong) {
      read.end = SentenceFileEnd::LineTooLong;
      read.endLine = lineNumber;
      return read;
    }
    if (line.empty() || line == "/E" || line == " ") {
      read.end = SentenceFileEnd::EndMarker;
      read.endLine = lineNumber;
      return read;
    }

    if (line.front() == ' ') line.erase(0, 1);
    if (line.front() == '@') continue;
    const auto first = static_cast<unsigned char>(line.front());
    if (first < firstKanaByte) {
      read.all.push_back(line);
      read.english.push_back(std::move(line));
    } else if (first > firstKanaByte) {
      read.all.push_back(line);
      read.japanese.push_back(std::move(line));
    }
  }
}

}  // namespace kl
