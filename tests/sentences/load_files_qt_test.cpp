// SPDX-License-Identifier: GPL-3.0-or-later
// LOAD and the file layer on the real file system: names that are no file (a
// named pipe, a link to /dev/zero, a device, a directory) are refused at once
// with the box, and files of any size are read with memory that does not
// grow with them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sentences/store.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "seams/files.h"
#include "seams/window.h"
#include "sentences/dataload.h"
#include "sentences/sentence_handlers.h"
#include "sentences/store.h"
#include "tests/runtime/when_open.h"
#include "tests/shell/qt_window_fixture.h"

// Qt's keyword macro would swallow the store's member of that name.
#undef slots

namespace kl {
namespace {

// Peak resident memory of this process so far [KiB].
long peakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class QtLoadFiles : public QtWindowFixture {
 protected:
  void SetUp() override {
    QtWindowFixture::SetUp();
    folder = std::filesystem::temp_directory_path() / ("keylark_load_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    resetSentenceStore();
    DATALOAD();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    QtWindowFixture::TearDown();
  }

  // LOAD with `path` typed into the open dialog; the text of the box it
  // shows, if `expectBox`.
  static QString loadThroughDialog(const std::filesystem::path& path, bool expectBox) {
    whenOpen<QFileDialog>([path](QFileDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!name) {
        ADD_FAILURE() << "no file name box";
        dialog->reject();
        return;
      }
      name->setText(QString::fromStdString(path.string()));
      static_cast<QDialog*>(dialog)->accept();
    });
    QString text;
    if (expectBox)
      whenOpen<QMessageBox>([&text](QMessageBox* box) {
        text = box->text();
        box->button(QMessageBox::Ok)->click();
      });
    OP_ON(platform::WindowId::MainForm);
    return text;
  }

  std::filesystem::path folder;
};

TEST_F(QtLoadFiles, GivenANamedPipeWeShouldRefuseItAtOnceWithTheBox) {
  const std::filesystem::path pipe = folder / "PIPE.DAT";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Nothing ever writes into the pipe: a LOAD that opened it for reading
  // would never come back.
  EXPECT_EQ(loadThroughDialog(pipe, true).toStdString(),
            "The sentence file cannot be read:\n" + pipe.string() +
                "\nIs a named pipe, not a regular file\nNo sentences were added.");
  EXPECT_EQ(sentenceStore.englishCount, 10);
}

TEST_F(QtLoadFiles, GivenNamesThatAreNoRegularFileWeShouldRefuseToReadThem) {
  const std::filesystem::path pipe = folder / "PIPE.DAT", zero = folder / "ZERO.DAT", dir = folder / "DIR.DAT";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", zero);
  std::filesystem::create_directory(dir);
  struct Case {
    std::filesystem::path path;
    int error;
    const char* message;
  };
  const Case cases[] = {
      {pipe, 52, "Is a named pipe, not a regular file"},
      {zero, 52, "Is a device, not a regular file"},
      {"/dev/null", 52, "Is a device, not a regular file"},
      {dir, 52, "Is a directory"},
      {folder / "MISSING.DAT", 63, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const platform::OpenedFile opened = platform::openFileForReading(c.path);
    EXPECT_EQ(opened.error, c.error);
    EXPECT_EQ(opened.message, c.message);
    EXPECT_EQ(opened.handle, -1);
    const platform::FileRead whole = platform::readFile(c.path);
    EXPECT_EQ(whole.error, c.error);
    EXPECT_EQ(whole.message, c.message);
  }
}

TEST_F(QtLoadFiles, GivenAWholeReadWithALimitWeShouldReadSmallFilesAndRefuseLargerOnes) {
  const std::filesystem::path small = folder / "para.ini", sparse = folder / "BIG.ini";
  std::ofstream(small, std::ios::binary) << " 140 \r\n 33 \r\n";
  std::ofstream(sparse).close();
  std::filesystem::resize_file(sparse, std::uintmax_t{4} << 30);  // 4 GiB, sparse
  const platform::FileRead read = platform::readFile(small, 4096);
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(read.bytes, " 140 \r\n 33 \r\n");
  const long before = peakRssKiB();
  const platform::FileRead big = platform::readFile(sparse, 4096);
  EXPECT_EQ(big.error, 52);
  EXPECT_EQ(big.message, "File too large");
  EXPECT_TRUE(big.bytes.empty());
  EXPECT_LT(peakRssKiB() - before, 16 * 1024);
}

TEST_F(QtLoadFiles, GivenALinkToDevZeroThroughTheDialogWeShouldShowTheBox) {
  const std::filesystem::path zero = folder / "ZERO.DAT";
  std::filesystem::create_symlink("/dev/zero", zero);
  EXPECT_EQ(loadThroughDialog(zero, true).toStdString(),
            "The sentence file cannot be read:\n" + zero.string() +
                "\nIs a device, not a regular file\nNo sentences were added.");
  EXPECT_EQ(sentenceStore.englishCount, 10);
}

TEST_F(QtLoadFiles, GivenASparseFileOfEightGiBWeShouldReadItsLinesWithoutHoldingIt) {
  const std::filesystem::path sparse = folder / "SPARSE.DAT";
  const off_t size = off_t{8} << 30;
  {
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string head = "FIRST\r\n", tail = "LAST\r\n";
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    // Eight GiB of NUL bytes, which a line drops, then the last line.
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
  }
  const long before = peakRssKiB();
  EXPECT_EQ(loadThroughDialog(sparse, false), QString());
  EXPECT_EQ(sentenceStore.englishCount, 12);
  EXPECT_EQ(sentenceStore.slots[11], "FIRST");
  EXPECT_EQ(sentenceStore.slots[12], "LAST");
  EXPECT_EQ(platform::getText(platform::Control::Display), " 12 10");
  EXPECT_LT(peakRssKiB() - before, 64 * 1024) << "peak memory grew while the file was read [KiB]";
}

TEST_F(QtLoadFiles, GivenAFileOfManyShortLinesWeShouldKeepOnlyItsSentences) {
  const std::filesystem::path big = folder / "COMMENTS.DAT";
  {
    std::ofstream out(big, std::ios::binary);
    out << "ONE\r\nTWO\r\n";
    const std::string comments = [] {
      std::string block;
      for (int i = 0; i < 4096; ++i) block += "@ a comment\r\n";
      return block;
    }();
    for (std::size_t written = 0; written < (std::size_t{128} << 20); written += comments.size()) out << comments;
    out << "THREE\r\n";
  }
  const long before = peakRssKiB();
  EXPECT_EQ(loadThroughDialog(big, false), QString());
  EXPECT_EQ(sentenceStore.englishCount, 13);
  EXPECT_EQ(sentenceStore.slots[13], "THREE");
  EXPECT_LT(peakRssKiB() - before, 32 * 1024) << "peak memory grew with a 128 MiB file [KiB]";
}

}  // namespace
}  // namespace kl
