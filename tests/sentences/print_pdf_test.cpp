// SPDX-License-Identifier: GPL-3.0-or-later
// PRINT OUT end to end on the Qt platform: printed to a PDF file (the print
// dialog skipped through KEYLARK_PRINT_TO_PDF, or answered with a page range
// and copies) and read back with pdftotext; a PDF on a full disk.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "seams/clock.h"
#include "runtime/text.h"
#include "sentences/dataload.h"
#include "sentences/printout.h"
#include "sentences/sentence_handlers.h"
#include "sentences/store.h"
#include "shell/reset_for_tests.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSpinBox>

#include "runtime/failure.h"
#include "seams/printing.h"
#include "tests/runtime/when_open.h"

// Qt's keyword macro would swallow the store's member of that name.
#undef slots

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

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int pageCount(const std::filesystem::path& pdf) {
  const std::string info = run("pdfinfo '" + pdf.string() + "' 2>&1");
  const std::size_t pages = info.find("Pages:");
  return pages == std::string::npos ? -1 : std::atoi(info.c_str() + pages + 6);
}

std::string pageText(const std::filesystem::path& pdf, int page) {
  const std::string n = std::to_string(page);
  return run("pdftotext -layout -f " + n + " -l " + n + " '" + pdf.string() + "' -");
}

// Files the printing left beside its target: hidden names, which the
// printing's own new files have.
std::vector<std::string> leftBeside(const std::filesystem::path& target) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
    if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().filename());
  return names;
}

void fillStore() {
  while (sentenceStore.englishCount < 99) addEnglishSentence(sentenceStore.slots[8]);
  while (sentenceStore.japaneseCount < 99) addJapaneseSentence(sentenceStore.slots[108]);
}

platform::PrintJob jobOfStore() {
  platform::PrintJob job;
  job.documentName = "CWTEXT_dat";
  job.fontFace = sj("ＭＳ ゴシック");
  job.lines = printoutLines(sentenceStore, platform::LocalDateTime{2026, 12, 20, 21, 15, 3});
  return job;
}

class PrintToPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own, so that what a test finds beside its PDF is its own.
    folder = std::filesystem::temp_directory_path() / ("keylark_print_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    pdf = folder / "CWTEXT.pdf";
    setenv("KEYLARK_PRINT_TO_PDF", pdf.c_str(), 1);
    resetForTests();
    DATALOAD();
  }
  void TearDown() override {
    unsetenv("KEYLARK_PRINT_TO_PDF");
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder, pdf;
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
  fillStore();
  PRN_ON(platform::WindowId::MainForm);

  const std::string info = run("pdfinfo '" + pdf.string() + "'");
  const std::size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_GT(std::atoi(info.c_str() + pages + 6), 1) << info;

  const std::string text = run("pdftotext -layout '" + pdf.string() + "' -");
  EXPECT_NE(text.find("98:" + sentenceStore.slots[8].substr(0, 74)), std::string::npos);
  EXPECT_NE(text.find("199:" + utf8FromCp932(sentenceStore.slots[108].substr(0, 40))), std::string::npos);
}

TEST_F(PrintToPdf, GivenAnExistingPdfWeShouldReplaceItWithAWholeOneAndLeaveNothingBeside) {
  {
    std::ofstream old(pdf, std::ios::binary);
    old << "an older printout";
  }
  PRN_ON(platform::WindowId::MainForm);
  const std::string bytes = fileBytes(pdf);
  EXPECT_TRUE(bytes.starts_with("%PDF-"));
  EXPECT_NE(bytes.find("%%EOF", bytes.size() - 16), std::string::npos);
  EXPECT_GE(pageCount(pdf), 1);
  EXPECT_EQ(leftBeside(pdf), std::vector<std::string>{});
}

TEST_F(PrintToPdf, GivenALinkWeShouldReplaceTheFileItNamesAndKeepTheLink) {
  const std::filesystem::path elsewhere = folder / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  const std::filesystem::path named = elsewhere / "printout.pdf";
  {
    std::ofstream old(named, std::ios::binary);
    old << "an older printout";
  }
  std::filesystem::permissions(named, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink("elsewhere/printout.pdf", pdf);

  PRN_ON(platform::WindowId::MainForm);
  EXPECT_TRUE(std::filesystem::is_symlink(pdf));
  EXPECT_EQ(std::filesystem::read_symlink(pdf), "elsewhere/printout.pdf");
  EXPECT_GE(pageCount(named), 1);
  EXPECT_EQ(std::filesystem::status(named).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(leftBeside(pdf), std::vector<std::string>{});
  EXPECT_EQ(leftBeside(named), std::vector<std::string>{});
}

TEST_F(PrintToPdf, GivenAPipeADeviceOrAFolderWeShouldLeaveItAloneAndSayWhy) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
    std::filesystem::file_type type;
  };
  const Case cases[] = {
      {"a named pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "Is a named pipe, not a regular file", std::filesystem::file_type::fifo},
      {"a link to /dev/null", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/null", p); },
       "Is a device, not a regular file", std::filesystem::file_type::character},
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "Is a directory",
       std::filesystem::file_type::directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(pdf);
    c.make(pdf);
    std::string failure, file;
    EXPECT_EQ(platform::printDocument(jobOfStore(), &failure, &file), platform::PrintResult::FileFailed);
    EXPECT_EQ(failure, c.reason);
    EXPECT_EQ(file, pdf.string());
    EXPECT_EQ(std::filesystem::status(pdf).type(), c.type);
    EXPECT_EQ(leftBeside(pdf), std::vector<std::string>{});
  }
}

// The print dialog answered as a user would: the PDF printer, a file name,
// a page range and a number of copies.
class PrintDialogChoice : public PrintToPdf {
 protected:
  void SetUp() override {
    PrintToPdf::SetUp();
    unsetenv("KEYLARK_PRINT_TO_PDF");
    fillStore();
    // The whole list once, to compare pages with.
    reference = pdf.parent_path() / ("keylark_reference_" + std::to_string(getpid()) + ".pdf");
    setenv("KEYLARK_PRINT_TO_PDF", reference.c_str(), 1);
    ASSERT_EQ(platform::printDocument(jobOfStore()), platform::PrintResult::Printed);
    unsetenv("KEYLARK_PRINT_TO_PDF");
    referencePages = pageCount(reference);
  }
  void TearDown() override {
    std::filesystem::remove(reference);
    PrintToPdf::TearDown();
  }

  void printWith(int from, int to, int copies) {
    const std::filesystem::path file = pdf;
    whenOpen<QPrintDialog>([file, from, to, copies](QPrintDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
      auto* range = dialog->findChild<QAbstractButton*>(QStringLiteral("printRange"));
      auto* first = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
      auto* last = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
      auto* count = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
      if (!name || !range || !first || !last || !count) {
        ADD_FAILURE() << "the print dialog lacks a field";
        dialog->reject();
        return;
      }
      name->setText(QString::fromStdString(file.string()));
      if (from > 0) {
        range->setChecked(true);
        last->setValue(to);
        first->setValue(from);
      }
      count->setValue(copies);
      dialog->accept();
    });
    ASSERT_EQ(platform::printDocument(jobOfStore()), platform::PrintResult::Printed);
  }

  std::filesystem::path reference;
  int referencePages = 0;
};

TEST_F(PrintDialogChoice, GivenAPageRangeAndCopiesWeShouldPrintThosePagesThatOftenInOrder) {
  ASSERT_GE(referencePages, 3);
  struct Case {
    int from, to, copies;      // from 0: all pages
    std::vector<int> pages;    // the reference pages printed, in order; empty: all once per copy
  };
  const Case cases[] = {
      {2, 2, 1, {2}},
      {2, 3, 2, {2, 3, 2, 3}},
      {0, 0, 3, {}},
      {0, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pages " + std::to_string(c.from) + " to " + std::to_string(c.to) + ", copies " +
                 std::to_string(c.copies));
    printWith(c.from, c.to, c.copies);
    std::vector<int> expected = c.pages;
    if (expected.empty())
      for (int copy = 0; copy < c.copies; ++copy)
        for (int page = 1; page <= referencePages; ++page) expected.push_back(page);
    ASSERT_EQ(pageCount(pdf), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(pageText(pdf, static_cast<int>(i) + 1), pageText(reference, expected[i])) << "page " << i + 1;
  }
}

// A PDF printed into a tmpfs too small for it: the failure is reported and
// the file that was there stays byte for byte.
class PrintToFullDisk : public PrintToPdf {
 protected:
  void SetUp() override {
    PrintToPdf::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root; the full-disk print is not tested";
    disk = std::filesystem::temp_directory_path() / ("keylark_full_" + std::to_string(getpid()));
    std::filesystem::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) {
      std::filesystem::remove(disk);
      disk.clear();
      GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    }
    mounted = true;
  }
  void TearDown() override {
    if (mounted && ::umount(disk.c_str()) != 0) ::umount2(disk.c_str(), MNT_DETACH);
    if (!disk.empty()) std::filesystem::remove(disk);
    PrintToPdf::TearDown();
  }

  // Fills the disk up to its last bytes.
  void fill() {
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string block(4096, 'F');
    while (filler.write(block.data(), block.size())) filler.flush();
  }

  std::filesystem::path disk;
  bool mounted = false;
};

TEST_F(PrintToFullDisk, GivenAFullDiskWeShouldReportTheFailureAndKeepTheOldFile) {
  const std::filesystem::path target = disk / "CWTEXT.pdf";
  const std::string old = "%PDF-1.4 an older printout that must survive\n%%EOF\n";
  {
    std::ofstream out(target, std::ios::binary);
    out << old;
  }
  fill();
  setenv("KEYLARK_PRINT_TO_PDF", target.c_str(), 1);

  // One page (Qt notices nothing while it draws) and many pages.
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "a full store" : "the built-in store");
    if (full) fillStore();
    std::string failure, file;
    // The file's failure, not the printer's.
    EXPECT_EQ(platform::printDocument(jobOfStore(), &failure, &file), platform::PrintResult::FileFailed);
    EXPECT_EQ(file, target.string());
    // Where Qt notices the full disk, if at all, varies.
    EXPECT_FALSE(failure.empty());
    if (!full) EXPECT_EQ(failure, "the PDF file was not written completely (is the disk full?)");
    EXPECT_EQ(fileBytes(target), old);
    EXPECT_EQ(leftBeside(target), std::vector<std::string>{});
  }

}

}  // namespace
}  // namespace kl
