// SPDX-License-Identifier: GPL-3.0-or-later
// PRINT OUT: the lines handed to the printer, the job's name and font, and
// what Cancel and a refusing printer do.
#include "runtime/text.h"
#include "sentences_fixture.h"

namespace kl {
namespace {

using PrintOut = SentencesTest;

platform::PrintJob printOnce() {
  fake::answerPrint(platform::PrintResult::Printed);
  PRN_ON(platform::WindowId::MainForm);
  const std::vector<platform::PrintJob> jobs = fake::printJobs();
  return jobs.empty() ? platform::PrintJob{} : jobs.back();
}

TEST_F(PrintOut, GivenTheBuiltInStoreWeShouldPrintTheHeadingTheEntriesAndTheGapBeforeSlot99) {
  fake::setLocalMidnightOffsetSeconds(21 * 3600 + 15 * 60 + 3);
  const platform::PrintJob job = printOnce();
  EXPECT_EQ(job.documentName, "CWTEXT_dat");
  EXPECT_EQ(job.fontFace, sj("ＭＳ ゴシック"));
  EXPECT_EQ(job.fontPoints, 11);

  const std::string s8 = slot(8);
  ASSERT_EQ(s8.size(), 182u);
  std::vector<std::string> expected{"CWTEXT.DAT 26/12/20 21:15:03", "", " 0:ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
  for (int n = 1; n <= 10; ++n) {
    const std::string& text = slot(n);
    expected.push_back(entryText(n, text.substr(0, 74)));
    for (std::size_t from = 74; from < text.size(); from += 75) expected.push_back("   " + text.substr(from, 75));
  }
  expected.push_back("");
  for (int n = 100; n <= 110; ++n) {
    const std::string& text = slot(n);
    expected.push_back(entryText(n, text.substr(0, 74)));
    for (std::size_t from = 74; from < text.size(); from += 75) expected.push_back("   " + text.substr(from, 75));
  }
  EXPECT_EQ(job.lines, expected);

  // Slot 8 on three lines: bytes 1..74, 75..149, 150..182.
  const auto at = std::find(job.lines.begin(), job.lines.end(), " 8:" + s8.substr(0, 74));
  ASSERT_NE(at, job.lines.end());
  EXPECT_EQ(*(at + 1), "   " + s8.substr(74, 75));
  EXPECT_EQ(*(at + 2), "   " + s8.substr(149));
  EXPECT_EQ((at + 2)->size(), 3u + 33u);
  EXPECT_EQ(*(at + 3), " 9:" + slot(9).substr(0, 74));
}

TEST_F(PrintOut, GivenSentencesAtTheBreakWeShouldBreakAfter74BytesAndNeverSplitATwoByteCharacter) {
  const std::string bytes74(74, 'A'), bytes75 = std::string(74, 'B') + "Z";
  const std::string kanji = sj("亜");  // 2 bytes; lands on bytes 74 and 75
  const std::string split = std::string(73, 'C') + kanji + std::string(75, 'D');
  addEnglishSentence(bytes74);  // 11
  addEnglishSentence(bytes75);  // 12
  addEnglishSentence(split);    // 13
  const platform::PrintJob job = printOnce();
  const auto at = std::find(job.lines.begin(), job.lines.end(), " 11:" + bytes74);
  ASSERT_NE(at, job.lines.end());
  EXPECT_EQ(*(at + 1), " 12:" + std::string(74, 'B'));
  EXPECT_EQ(*(at + 2), "   Z");
  EXPECT_EQ(*(at + 3), " 13:" + std::string(73, 'C'));
  EXPECT_EQ(*(at + 4), "   " + kanji + std::string(73, 'D'));
  EXPECT_EQ(*(at + 5), "   DD");
  EXPECT_EQ(*(at + 6), "");  // the gap before slot 99
}

TEST_F(PrintOut, GivenAFullEnglishRangeWeShouldPrintTheGapBetweenSlots98And99) {
  while (sentenceStore.englishCount < 99) addEnglishSentence("S" + std::to_string(sentenceStore.englishCount + 1));
  const platform::PrintJob job = printOnce();
  const auto at = std::find(job.lines.begin(), job.lines.end(), " 98:S98");
  ASSERT_NE(at, job.lines.end());
  EXPECT_EQ(*(at + 1), "");
  EXPECT_EQ(*(at + 2), " 99:S99");
  EXPECT_EQ(*(at + 3), " 100:" + slot(100));
}

TEST_F(PrintOut, GivenCancelWeShouldPrintNothingAndGivenARefusingPrinterWeShouldFailAsADevice) {
  fake::answerPrint(platform::PrintResult::Cancelled);
  PRN_ON(platform::WindowId::MainForm);
  EXPECT_TRUE(fake::printJobs().empty());

  fake::answerPrint(platform::PrintResult::Failed, "out of paper");
  try {
    PRN_ON(platform::WindowId::MainForm);
    ADD_FAILURE() << "a refusing printer went unnoticed";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.number, errDevice);
  }
}

TEST_F(PrintOut, GivenAPdfThatCannotBeWrittenWeShouldSayWhyAndGoOn) {
  fake::answerPrint(platform::PrintResult::FileFailed, "No space left on device", "/home/op/Übungen/CWTEXT.pdf");
  fake::answerMessageBox(platform::ansOk);
  PRN_ON(platform::WindowId::MainForm);  // no failure: the program goes on
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox PRINT OUT|The printout could not be written to\r/home/op/Übungen/CWTEXT.pdf"
                                     ":\rNo space left on device\rA file of that name was kept as it was.|0|2 -> 0"});
  EXPECT_EQ(fake::beepCount(), 0);
}

}  // namespace
}  // namespace kl
