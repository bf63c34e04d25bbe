// SPDX-License-Identifier: GPL-3.0-or-later
// cond.ini on the real file system: OK replaces it whole and the file keeps
// the permissions it had, a read-only one too, also behind a symbolic link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "morse/conditions.h"
#include "shell/conditions_file.h"
#include "tests/shell/working_folder_fixture.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

class PosixConditionsFile : public InWorkingFolder {
 protected:
  PosixConditionsFile() : InWorkingFolder("conditions") {}
  static unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
};

TEST_F(PosixConditionsFile, GivenAFileOfAnyModeWeShouldReplaceItWholeAndKeepItsMode) {
  Conditions set;
  set.qrnPerMinute = 60;
  for (const unsigned mode : {0444u, 0600u, 0640u, 0664u}) {
    fs::remove("cond.ini");
    std::ofstream("cond.ini") << "qrm=1\n";
    ASSERT_EQ(::chmod("cond.ini", mode), 0);
    std::string reason;
    ASSERT_TRUE(writeConditionsFile(set, &reason)) << reason;
    EXPECT_EQ(bytesOf("cond.ini"), conditionsText(set));
    EXPECT_EQ(modeOf("cond.ini"), mode) << std::oct << mode;
  }
  // Behind a link the file it names is replaced and keeps its mode; the link stays.
  fs::remove("cond.ini");
  std::ofstream("kept.ini") << "qrm=1\n";
  ASSERT_EQ(::chmod("kept.ini", 0444), 0);
  fs::create_symlink("kept.ini", "cond.ini");
  std::string reason;
  ASSERT_TRUE(writeConditionsFile(set, &reason)) << reason;
  EXPECT_TRUE(fs::is_symlink("cond.ini"));
  EXPECT_EQ(bytesOf("kept.ini"), conditionsText(set));
  EXPECT_EQ(modeOf("kept.ini"), 0444u);
  // A new file gets the mode new files get.
  fs::remove("cond.ini");
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(writeConditionsFile(set, &reason)) << reason;
  ::umask(mask);
  EXPECT_EQ(modeOf("cond.ini"), 0644u);
}

}  // namespace
}  // namespace kl
