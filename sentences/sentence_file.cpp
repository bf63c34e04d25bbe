// SPDX-License-Identifier: GPL-3.0-or-later
#include "sentences/sentence_file.h"

namespace kl {

namespace {

constexpr char cr = '\r', lf = '\n', nul = '\0', ctrlZ = '\x1a';
constexpr unsigned char firstKanaByte = 0xA0;   // below: English; above: Japanese; equal: skipped

void endReading(SentenceFileReading& r, SentenceFileEnd end, int line = 0) {
  r.read.end = end;
  r.read.endLine = line;
  r.ended = true;
}

bool rangeFull(const SentenceFileReading& r) {
  return r.englishCount + static_cast<int>(r.read.english.size()) >= maxSentences ||
         r.japaneseCount + static_cast<int>(r.read.japanese.size()) >= maxSentences;
}

// A whole line has been read: what it means.
void takeLine(SentenceFileReading& r) {
  std::string line;
  line.swap(r.line);
  r.lineStarted = false;
  ++r.lineNumber;
  if (r.lineTooLong) return endReading(r, SentenceFileEnd::LineTooLong, r.lineNumber);
  const std::string_view text = line;  // compares the length first
  if (text.empty() || text == "/E" || text == " ") return endReading(r, SentenceFileEnd::EndMarker, r.lineNumber);

  if (line.front() == ' ') line.erase(0, 1);
  if (line.front() == '@') return;
  const auto first = static_cast<unsigned char>(line.front());
  if (first < firstKanaByte) {
    r.read.all.push_back(line);
    r.read.english.push_back(std::move(line));
  } else if (first > firstKanaByte) {
    r.read.all.push_back(line);
    r.read.japanese.push_back(std::move(line));
  }
}

void takeByte(SentenceFileReading& r, char c) {
  if (r.pairedEnd) {
    const bool paired = c == r.pairedEnd;
    r.pairedEnd = 0;
    if (paired) return;
  }
  if (!r.lineStarted) {
    // A full range stops the reading before the next line, not at the end
    // of the file.
    if (rangeFull(r)) return endReading(r, SentenceFileEnd::FullRange);
    r.lineStarted = true;
  }
  if (c == cr || c == lf) {
    r.pairedEnd = c == cr ? lf : cr;
    return takeLine(r);
  }
  if (c == nul) return;
  // Once too long, the line is only read past, so a huge line costs no memory.
  if (r.line.size() == maxSentenceBytes) {
    r.lineTooLong = true;
    return;
  }
  r.line.push_back(c);
}

// Where the run of ordinary bytes from `from` ends: at the first CR, LF or
// NUL, or the end.
std::size_t runEnd(std::string_view bytes, std::size_t from) {
  std::size_t i = from;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == lf || c == cr || c == nul) break;
    ++i;
  }
  return i;
}

// Bytes of the line under way that end no line and are no NUL.
void takeRun(SentenceFileReading& r, std::string_view run) {
  const std::size_t room = maxSentenceBytes - r.line.size();
  if (run.size() > room) {
    r.lineTooLong = true;
    run = run.substr(0, room);
  }
  r.line.append(run);
}

}  // namespace

SentenceFileReading startSentenceFile(int englishCount, int japaneseCount) {
  SentenceFileReading reading;
  reading.englishCount = englishCount;
  reading.japaneseCount = japaneseCount;
  return reading;
}

bool feedSentenceFile(SentenceFileReading& r, std::string_view bytes) {
  if (r.ended || bytes.empty()) return !r.ended;
  if (r.ctrlZHeld) {
    r.ctrlZHeld = false;
    takeByte(r, ctrlZ);
  }
  // A Ctrl-Z that may turn out to be the last byte of the file waits.
  if (bytes.back() == ctrlZ) {
    r.ctrlZHeld = true;
    bytes.remove_suffix(1);
  }
  std::size_t i = 0;
  while (i < bytes.size() && !r.ended) {
    // Inside a line, the bytes up to its end go in at once.
    if (r.lineStarted && !r.pairedEnd) {
      const std::size_t end = runEnd(bytes, i);
      if (end > i) {
        takeRun(r, bytes.substr(i, end - i));
        i = end;
        continue;
      }
    }
    takeByte(r, bytes[i++]);
  }
  return !r.ended;
}

void endSentenceFile(SentenceFileReading& r) {
  if (r.ended) return;
  r.ctrlZHeld = false;  // the last byte of the file: not text
  if (r.lineStarted) takeLine(r);  // the last line counts without a line end
  if (!r.ended) endReading(r, SentenceFileEnd::EndOfFile);
}

SentenceFileRead parseSentenceFile(std::string_view bytes, int englishCount, int japaneseCount) {
  SentenceFileReading reading = startSentenceFile(englishCount, japaneseCount);
  feedSentenceFile(reading, bytes);
  endSentenceFile(reading);
  return std::move(reading.read);
}

}  // namespace kl
