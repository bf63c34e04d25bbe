// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file and the help document on the real file system: the
// bytes written, the whole-file replace, and paths that are not plain files
// (a named pipe, a folder, /dev/zero), none of which may hang the program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "seams/files.h"
#include "shell/settings_file.h"
#include "tests/shell/working_folder_fixture.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

class PosixSettingsFile : public InWorkingFolder {
 protected:
  PosixSettingsFile() : InWorkingFolder("settings") {}
  static std::vector<std::string> folderNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PosixSettingsFile, GivenNoFileAndThenAReadOnlyOneWeShouldWriteTheBytesAndReplaceItWhole) {
  std::string reason;
  ASSERT_TRUE(writeSettingsFile(140, 33, &reason)) << reason;
  EXPECT_EQ(bytesOf("para.ini"), " 140 \r\n 33 \r\n");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"para.ini"});
  // A file that cannot itself be written is replaced all the same, in one step.
  fs::permissions("para.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  struct stat info {};
  ::stat("para.ini", &info);
  const ino_t old = info.st_ino;
  ASSERT_TRUE(writeSettingsFile(200, -5, &reason)) << reason;
  EXPECT_EQ(bytesOf("para.ini"), " 200 \r\n-5 \r\n");
  ::stat("para.ini", &info);
  EXPECT_NE(info.st_ino, old);  // a new file took the name: never half-written
  EXPECT_EQ(folderNames(), std::vector<std::string>{"para.ini"});
  EXPECT_EQ(readSettingsFile().tempo, 200);
  EXPECT_EQ(readSettingsFile().toneNote, -5);
}

TEST_F(PosixSettingsFile, GivenAFolderNamedParaIniWeShouldGiveTheReasonAndLeaveNothingBehind) {
  fs::create_directory("para.ini");
  std::string reason;
  EXPECT_FALSE(writeSettingsFile(140, 33, &reason));
  EXPECT_EQ(reason, std::strerror(EISDIR));
  EXPECT_TRUE(fs::is_directory("para.ini"));
  EXPECT_EQ(folderNames(), std::vector<std::string>{"para.ini"});
  // Read at start-up, it counts as no file.
  EXPECT_EQ(readSettingsFile().tempo, 0);
}

TEST_F(PosixSettingsFile, GivenAFolderThatCannotBeWrittenWeShouldGiveTheReason) {
  fs::current_path("/proc");  // no new file can be made here, not even by root
  std::string reason;
  EXPECT_FALSE(writeSettingsFile(140, 33, &reason));
  EXPECT_FALSE(reason.empty());
}

TEST_F(PosixSettingsFile, GivenPathsThatAreNoPlainFilesWeShouldReadThemAsNoFileAtOnce) {
  ASSERT_EQ(::mkfifo("para.ini", 0644), 0);  // no writer: a blocking open would wait for ever
  EXPECT_EQ(readSettingsFile().tempo, 0);
  EXPECT_EQ(platform::readFileStart("para.ini", 100).error, 52);
  fs::remove("para.ini");
  fs::create_symlink("/dev/zero", "para.ini");
  EXPECT_EQ(readSettingsFile().tempo, 0);
  EXPECT_EQ(platform::readFileStart("para.ini", 100).error, 52);
  fs::remove("para.ini");
  EXPECT_EQ(platform::readFileStart("para.ini", 100).error, 63);
}

TEST_F(PosixSettingsFile, GivenAFileLargerThanAskedForWeShouldReadOnlyItsStart) {
  {
    std::ofstream out("KLK.DOC", std::ios::binary);
    out << std::string(5000, 'x');
  }
  const platform::FileRead start = platform::readFileStart("KLK.DOC", 4096);
  EXPECT_EQ(start.error, 0);
  EXPECT_EQ(start.bytes.size(), 4096u);
  EXPECT_TRUE(start.truncated);
  const platform::FileRead whole = platform::readFileStart("KLK.DOC", 5000);
  EXPECT_EQ(whole.bytes.size(), 5000u);
  EXPECT_FALSE(whole.truncated);
}

TEST_F(PosixSettingsFile, GivenALinkNamedParaIniWeShouldReplaceTheFileItNamesAndKeepTheLink) {
  fs::create_directory("kept");
  {
    std::ofstream("kept/settings.ini", std::ios::binary) << " 200 \r\n 45 \r\n";
  }
  fs::create_symlink("kept/settings.ini", "para.ini");
  fs::create_symlink("para.ini", "second.ini");  // a link to the link: followed to the end
  std::string reason;
  ASSERT_TRUE(writeSettingsFile(150, 40, &reason)) << reason;
  EXPECT_TRUE(fs::is_symlink("para.ini"));
  EXPECT_EQ(fs::read_symlink("para.ini"), "kept/settings.ini");
  EXPECT_EQ(bytesOf("kept/settings.ini"), " 150 \r\n 40 \r\n");
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"kept", "para.ini", "second.ini"}));
  EXPECT_EQ(fs::directory_iterator("kept")->path().filename(), "settings.ini");  // no temporary left there
  EXPECT_EQ(readSettingsFile().tempo, 150);

  // A link that names no file yet: the file is made where it points.
  fs::remove("para.ini");
  fs::create_symlink("kept/new.ini", "para.ini");
  ASSERT_TRUE(writeSettingsFile(160, 41, &reason)) << reason;
  EXPECT_TRUE(fs::is_symlink("para.ini"));
  EXPECT_EQ(bytesOf("kept/new.ini"), " 160 \r\n 41 \r\n");
}

TEST_F(PosixSettingsFile, GivenAPipeOrADeviceNamedParaIniWeShouldLeaveItAloneAndSayWhy) {
  const struct {
    const char* what;
    std::function<void()> make;
    const char* reason;
    fs::file_type type;
  } cases[] = {
      {"a named pipe", [] { ASSERT_EQ(::mkfifo("para.ini", 0644), 0); }, "Is a named pipe, not a regular file",
       fs::file_type::fifo},
      {"a link to a device", [] { fs::create_symlink("/dev/null", "para.ini"); }, "Is a device, not a regular file",
       fs::file_type::character},
      {"a link to a link loop", [] { fs::create_symlink("para.ini", "para.ini"); }, std::strerror(ELOOP),
       fs::file_type::symlink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("para.ini");
    c.make();
    std::string reason;
    EXPECT_FALSE(writeSettingsFile(140, 33, &reason));
    EXPECT_EQ(reason, c.reason);
    if (c.type == fs::file_type::symlink) EXPECT_TRUE(fs::is_symlink("para.ini"));
    else EXPECT_EQ(fs::status("para.ini").type(), c.type);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"para.ini"});
  }
}

}  // namespace
}  // namespace kl
