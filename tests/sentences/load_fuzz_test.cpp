// SPDX-License-Identifier: GPL-3.0-or-later
// LOAD fed arbitrary bytes: it always ends, refuses what is no text, and the store stays consistent
// (counts match the filled slots, nothing beyond a range, pools untouched).
#include <random>

#include "sentences/sentence_file.h"
#include "sentences/text_check.h"
#include "sentences_fixture.h"

namespace kl {
namespace {

using LoadFuzz = SentencesTest;

// Bytes that matter to the rules come often; any other byte now and then.
std::string randomFile(std::mt19937& random) {
  static const std::string interesting{"\r\n\0\x1a @/EA\xA0\xB1\x81\xE0", 14};
  std::uniform_int_distribution<int> length(0, 400), pick(0, 9), anyByte(0, 255), which(0, 13);
  std::string bytes;
  const int n = length(random);
  for (int i = 0; i < n; ++i)
    bytes.push_back(pick(random) < 7 ? interesting[which(random)] : static_cast<char>(anyByte(random)));
  if (pick(random) == 0) bytes.insert(bytes.size() / 2, std::string(32768, 'L'));  // now and then a line too long
  return bytes;
}

const std::string& slot(int n) { return sentenceStore.slots.at(n); }

void expectConsistentStore(const std::string& englishPool, const std::string& kanaPool) {
  const int english = sentenceStore.englishCount, japanese = sentenceStore.japaneseCount;
  ASSERT_GE(english, 10);
  ASSERT_LE(english, 99);
  ASSERT_GE(japanese, 10);
  ASSERT_LE(japanese, 99);
  EXPECT_EQ(slot(englishPoolSlot), englishPool);
  EXPECT_EQ(slot(kanaPoolSlot), kanaPool);
  for (int n = 1; n <= 99; ++n) {
    const std::string& text = slot(n);
    if (n > english) {
      ASSERT_EQ(text, "") << "slot " << n;
      continue;
    }
    ASSERT_FALSE(text.empty()) << "slot " << n;
    EXPECT_LT(static_cast<unsigned char>(text.front()), 0xA0) << "slot " << n;
    EXPECT_EQ(text.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << "slot " << n;
    EXPECT_LE(text.size(), maxSentenceBytes);
  }
  for (int n = 1; n <= 99; ++n) {
    const std::string& text = slot(100 + n);
    if (n > japanese) {
      ASSERT_EQ(text, "") << "slot " << 100 + n;
      continue;
    }
    ASSERT_FALSE(text.empty()) << "slot " << 100 + n;
    EXPECT_GT(static_cast<unsigned char>(text.front()), 0xA0) << "slot " << 100 + n;
    EXPECT_EQ(text.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << "slot " << 100 + n;
  }
}

TEST_F(LoadFuzz, GivenArbitraryBytesWeShouldEndAndKeepTheStoreConsistent) {
  const std::string englishPool = SentencesTest::slot(englishPoolSlot), kanaPool = SentencesTest::slot(kanaPoolSlot);
  std::mt19937 random(20261220);
  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round % 40 == 0) {  // start again now and then, so that full ranges and fresh stores both occur
      resetSentenceStore();
      DATALOAD();
    }
    const std::string file = randomFile(random);
    const SentenceFileRead read = parseSentenceFile(file, sentenceStore.englishCount, sentenceStore.japaneseCount);
    TextTally tally;
    for (const std::string& sentence : read.all) tallyCp932(sentence, tally);
    // One box, for a file that is no text or for a line too long.
    const bool box = !isText(tally) || read.end == SentenceFileEnd::LineTooLong;
    if (box) fake::answerMessageBox(platform::ansOk);
    fake::clearLog();
    load(file);
    EXPECT_EQ(fake::logLines("msgbox").size(), box ? 1u : 0u);
    expectConsistentStore(englishPool, kanaPool);
    if (HasFatalFailure()) return;
  }
}

TEST_F(LoadFuzz, GivenArbitraryBytesAndCountsTheParserShouldNeverPassARange) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> count(0, 99);
  for (int round = 0; round < 2000; ++round) {
    const int english = count(random), japanese = count(random);
    const SentenceFileRead read = parseSentenceFile(randomFile(random), english, japanese);
    ASSERT_LE(english + static_cast<int>(read.english.size()), 99);
    ASSERT_LE(japanese + static_cast<int>(read.japanese.size()), 99);
    if (read.end == SentenceFileEnd::FullRange) {
      EXPECT_TRUE(english + read.english.size() == 99 || japanese + read.japanese.size() == 99);
    }
  }
}

TEST_F(LoadFuzz, GivenAFileInPiecesOfAnySizeWeShouldReadWhatTheWholeFileSays) {
  std::mt19937 random(13);
  std::uniform_int_distribution<int> count(0, 99), pieceBytes(1, 40);
  for (int round = 0; round < 2000; ++round) {
    const std::string file = randomFile(random);
    const int english = count(random), japanese = count(random);
    const SentenceFileRead whole = parseSentenceFile(file, english, japanese);

    SentenceFileReading reading = startSentenceFile(english, japanese);
    std::size_t at = 0;
    while (at < file.size()) {
      const std::size_t n = std::min<std::size_t>(file.size() - at, pieceBytes(random));
      if (!feedSentenceFile(reading, std::string_view(file).substr(at, n))) break;
      at += n;
    }
    endSentenceFile(reading);
    ASSERT_EQ(reading.read.english, whole.english) << "round " << round;
    ASSERT_EQ(reading.read.japanese, whole.japanese) << "round " << round;
    ASSERT_EQ(reading.read.end, whole.end) << "round " << round;
    ASSERT_EQ(reading.read.endLine, whole.endLine) << "round " << round;
  }
}

}  // namespace
}  // namespace kl
