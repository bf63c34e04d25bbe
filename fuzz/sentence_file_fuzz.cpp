// SPDX-License-Identifier: GPL-3.0-or-later
// The sentence-file reader fed any bytes, as a whole and in pieces of any
// size: both readings agree, no range overflows, no sentence holds a line
// end or a NUL or is longer than a slot, and the text test takes any lines.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sentences/sentence_file.h"
#include "sentences/text_check.h"
#include "fuzz/check.h"  // last: its check() is a macro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int english = data[0] % 100, japanese = data[1] % 100;
  const std::size_t piece = 1 + data[2] % 64;
  const std::string_view file(reinterpret_cast<const char*>(data) + 3, size - 3);

  const kl::SentenceFileRead whole = kl::parseSentenceFile(file, english, japanese);
  kl::SentenceFileReading reading = kl::startSentenceFile(english, japanese);
  for (std::size_t at = 0; at < file.size(); at += piece)
    if (!kl::feedSentenceFile(reading, file.substr(at, piece))) break;
  kl::endSentenceFile(reading);

  check(reading.read.english == whole.english && reading.read.japanese == whole.japanese);
  check(reading.read.end == whole.end && reading.read.endLine == whole.endLine);
  check(english + whole.english.size() <= kl::maxSentences && japanese + whole.japanese.size() <= kl::maxSentences);
  kl::TextTally tally;
  for (const std::string& sentence : whole.all) {
    check(!sentence.empty() && sentence.size() <= kl::maxSentenceBytes);
    check(sentence.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    kl::tallyCp932(sentence, tally);
  }
  check(tally.notText <= tally.characters);
  kl::isText(tally);
  return 0;
}
