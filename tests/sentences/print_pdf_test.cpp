// PRINT OUT end to end on the Qt platform: printed to a PDF file (the print
// dialog skipped through KEYLARK_PRINT_TO_PDF) and read back with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/text.h"
#include "sentences/dataload.h"
#include "sentences/printout.h"
#include "sentences/sentence_handlers.h"
#include "sentences/store.h"
#include "shell/reset_for_tests.h"

namespace kl {
namespace {

std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

class PrintToPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    pdf = std::filesystem::temp_directory_path() / ("keylark_print_" + std::to_string(getpid()) + ".pdf");
    std::filesystem::remove(pdf);
    setenv("KEYLARK_PRINT_TO_PDF", pdf.c_str(), 1);
    resetForTests();
    DATALOAD();
  }
  void TearDown() override {
    unsetenv("KEYLARK_PRINT_TO_PDF");
    std::filesystem::remove(pdf);
  }
  std::filesystem::path pdf;
};

TEST_F(PrintToPdf, GivenTheBuiltInStoreWeShouldPrintItsLinesReadably) {
  const platform::LocalDateTime before = platform::localNow();
  PRN_ON(platform::WindowId::MainForm);
  const platform::LocalDateTime after = platform::localNow();
  ASSERT_TRUE(std::filesystem::exists(pdf));

  const std::string text = run("pdftotext -layout '" + pdf.string() + "' -");
  const std::string heading = printHeading(before), headingLater = printHeading(after);
  EXPECT_TRUE(text.find(heading) != std::string::npos || text.find(headingLater) != std::string::npos) << text;
  EXPECT_NE(text.find("0:ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << text;
  const std::string& s8 = sentenceStore.slots[8];
  EXPECT_NE(text.find("8:" + s8.substr(0, 74)), std::string::npos) << text;
  EXPECT_NE(text.find(s8.substr(74, 75)), std::string::npos) << text;
  EXPECT_NE(text.find(s8.substr(149)), std::string::npos) << text;
  // Half-width kana come back as the same characters.
  EXPECT_NE(text.find("101:" + utf8FromCp932(sentenceStore.slots[101].substr(0, 30))), std::string::npos) << text;

  const std::string info = run("pdfinfo '" + pdf.string() + "'");
  EXPECT_NE(info.find("CWTEXT_dat"), std::string::npos) << info;
}

TEST_F(PrintToPdf, GivenAFullStoreWeShouldContinueOnFurtherPagesAndLoseNoLine) {
  while (sentenceStore.englishCount < 99) addEnglishSentence(sentenceStore.slots[8]);
  while (sentenceStore.japaneseCount < 99) addJapaneseSentence(sentenceStore.slots[108]);
  PRN_ON(platform::WindowId::MainForm);

  const std::string info = run("pdfinfo '" + pdf.string() + "'");
  const std::size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_GT(std::atoi(info.c_str() + pages + 6), 1) << info;

  const std::string text = run("pdftotext -layout '" + pdf.string() + "' -");
  EXPECT_NE(text.find("98:" + sentenceStore.slots[8].substr(0, 74)), std::string::npos);
  EXPECT_NE(text.find("199:" + utf8FromCp932(sentenceStore.slots[108].substr(0, 40))), std::string::npos);
}

}  // namespace
}  // namespace kl
