// SPDX-License-Identifier: GPL-3.0-or-later
// A sentence file read block after block gives what LOAD's rules give for
// the whole file at once.
#include <gtest/gtest.h>

#include "export/sentence_list.h"
#include "export_runner.h"
#include "runtime/text.h"
#include "sentences/sentence_file.h"

namespace kl::exporter {
namespace {

// Sentences far apart between comments of every length, so that lines
// fall across the 64 KB blocks at all sorts of offsets; CR LF, CR and LF;
// and NUL bytes, which LOAD drops.
std::string sparseSentences(int sentences) {
  std::string bytes;
  for (int i = 0, sent = 0; sent < sentences; ++i) {
    if (i % 20 == 0) {
      bytes += "CQ " + std::to_string(sent++);
    } else {
      bytes += "@" + std::string(static_cast<size_t>(i * 37 % 300), 'c');
    }
    bytes += i % 5 == 0 ? "\r" : i % 7 == 0 ? "\n" : "\r\n";
    if (i % 11 == 0) bytes += std::string("\0", 1);
  }
  return bytes;
}

TEST(SentenceList, GivenASentenceFileLargerThanOneBlockWeShouldReadItAsTheWholeFileReads) {
  const std::string full = sparseSentences(150);
  const std::string ended = sparseSentences(60) + "/E\r\nNOT SENT\r\n";
  ASSERT_GT(full.size(), 200'000u);
  const SentenceFileRead endedAtOnce = parseSentenceFile(ended, 0, 0);
  struct Case {
    std::string bytes;
    std::string note;
  };
  const Case cases[] = {
      {full, "the reading stopped at 99 sentences of one language, as FILES > LOAD stops; the lines after them were not sent"},
      {ended, "the list ends at line " + std::to_string(endedAtOnce.endLine) +
                  " (an empty line or /E); the lines after it were not sent"},
  };
  for (const Case& c : cases) {
    test::ScratchFolder folder;
    folder.write("MY.DAT", c.bytes);
    const SentenceList list = sentencesOfFile(folder.file("MY.DAT"));
    EXPECT_EQ(list.list, parseSentenceFile(c.bytes, 0, 0).all);
    EXPECT_EQ(list.notes, std::vector<std::string>{c.note});
  }
}

TEST(SentenceList, GivenAnEndMarkerFarIntoTheFileWeShouldNameItsLine) {
  std::string bytes;
  for (int i = 0; i < 20'000; ++i) bytes += "@ A COMMENT LINE\r\n";
  bytes += "CQ\r\n\r\nNOT SENT\r\n";
  test::ScratchFolder folder;
  folder.write("MY.DAT", bytes);
  const SentenceList list = sentencesOfFile(folder.file("MY.DAT"));
  EXPECT_EQ(list.list, std::vector<std::string>{"CQ"});
  EXPECT_EQ(list.notes,
            std::vector<std::string>{"the list ends at line 20002 (an empty line or /E); the lines after it were not sent"});
}

TEST(SentenceList, GivenKanaAfterALongAsciiStartWeShouldStillTellTheEncoding) {
  std::string comments;
  for (int i = 0; i < 5000; ++i) comments += "@ A COMMENT LINE\r\n";
  struct Case {
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {{comments + "いろは\r\n", true}, {comments + sj("ｲﾛﾊ") + "\r\n", false}};
  for (const Case& c : cases) {
    test::ScratchFolder folder;
    folder.write("MY.DAT", c.bytes);
    const SentenceList list = sentencesOfFile(folder.file("MY.DAT"));
    EXPECT_EQ(list.list, std::vector<std::string>{sj("ｲﾛﾊ")}) << c.utf8;
    EXPECT_EQ(list.notes.size(), c.utf8 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace kl::exporter
