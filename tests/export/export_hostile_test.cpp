// SPDX-License-Identifier: GPL-3.0-or-later
// keylark-export against hostile paths: a disk that fills during the render
// (a small tmpfs of its own where the tests may mount one, else skipped) or a
// file size limit (ulimit -f, always), named pipes and device nodes made in
// the test's folder where the output or a sentence file should be, huge
// sparse files, and SIGKILL in the middle of a render.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "export_runner.h"
#include "morse_decoder.h"

namespace kl::exporter::test {
namespace {

using namespace std::chrono_literals;
using Arguments = std::vector<std::string>;
using Names = std::vector<std::string>;

// A tmpfs of `bytes` mounted on a folder of `folder`, for a disk that
// fills; unmounted at the end. mounted() is false where this process may
// not mount (not root).
class SmallDisk {
 public:
  SmallDisk(const ScratchFolder& folder, const std::string& name, std::int64_t bytes) : path_(folder.file(name)) {
    std::filesystem::create_directory(path_);
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Writes a file of zeros until the disk is full.
  void fill() const {
    const int fd = open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(65536, '\0');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

// A text that renders for a long time: PARIS over and over, `seconds` of
// audio at 100 letters per minute (3 s a PARIS).
std::string parisFor(int seconds) {
  std::string text;
  for (int i = 0; i < seconds / 3; ++i) text += "PARIS ";
  return text;
}

Names withoutFiller(Names names) {
  std::erase(names, "filler");
  return names;
}

TEST(ExportFullDisk, GivenAFileSizeLimitDuringTheRenderWeShouldFailInEveryFormatAndKeepTheOldFile) {
  for (const char* output : {"out.wav", "out.flac", "out.ogg", "out.mp3"}) {
    SCOPED_TRACE(output);
    ScratchFolder folder;
    folder.write(output, "old audio");
    // 20 minutes of audio: megabytes in any format, where 64 kB are allowed.
    const ProgramRun run = runExport(folder, {"-o", output}, parisFor(1200), 65536);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "keylark-export: cannot write " + std::string(output) + ": File too large\n");
    EXPECT_EQ(readBytes(folder.file(output)), "old audio");
    EXPECT_EQ(folder.names(), Names{output});
  }
}

TEST(ExportFullDisk, GivenADiskThatFillsDuringAnMp3RenderWeShouldFailAndKeepTheOldFile) {
  ScratchFolder folder;
  // Room for the forecast of 35 minutes of MP3 (about 10.5 MB), until the
  // disk is filled behind the program's back.
  const SmallDisk disk(folder, "disk", 12 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  folder.write("disk/out.mp3", "old audio");
  folder.write("in.txt", parisFor(2100));
  RunningExport running(folder, {"in.txt", "-o", "disk/out.mp3"});
  EXPECT_EQ(running.readLine(), "disk/out.mp3: MP3, 48000 Hz, 35:00 (2100.00 s), about 10.5 MB");
  disk.fill();
  const ProgramRun run = running.wait();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "keylark-export: cannot write disk/out.mp3: No space left on device\n");
  EXPECT_EQ(readBytes(folder.file("disk/out.mp3")), "old audio");
  EXPECT_EQ(withoutFiller(ScratchFolder::namesOf(folder.file("disk"))), Names{"out.mp3"});
}

TEST(ExportFullDisk, GivenAnAnswerKeyThatCannotBeWrittenWeShouldKeepTheOldAudioAndKeyBoth) {
  ScratchFolder folder;
  const SmallDisk disk(folder, "keys", 64 << 10);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  folder.write("out.wav", "old audio");
  folder.write("keys/sent.txt", "old key");
  disk.fill();
  const ProgramRun run = runExport(folder, {"--groups", "--seed", "3", "--answers", "keys/sent.txt", "-o", "out.wav"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "keylark-export: cannot write keys/sent.txt: No space left on device\n");
  EXPECT_EQ(readBytes(folder.file("out.wav")), "old audio");
  EXPECT_EQ(readBytes(folder.file("keys/sent.txt")), "old key");
  EXPECT_EQ(folder.names(), (Names{"keys", "out.wav"}));
  EXPECT_EQ(withoutFiller(ScratchFolder::namesOf(folder.file("keys"))), Names{"sent.txt"});
}

// Special files made in the test's folder. A device node needs root: where
// it cannot be made its cases are left out.
bool makeDevice(const ScratchFolder& folder, const std::string& name, unsigned minor) {
  return mknod(folder.file(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

TEST(ExportOutput, GivenAnOutputOrAnswersThatIsNoRegularFileWeShouldRefuseItAndReplaceNothing) {
  struct Case {
    Arguments arguments;
    std::string message;
    bool device;  // the case needs the device nodes
  };
  const Case cases[] = {
      {{"-o", "fifo.wav"}, "keylark-export: cannot write fifo.wav: Is a named pipe, not a regular file", false},
      {{"-o", "link.wav"}, "keylark-export: cannot write link.wav: Is a named pipe, not a regular file", false},
      {{"--groups", "--answers", "fifo.wav", "-o", "out.wav"},
       "keylark-export: cannot write fifo.wav: Is a named pipe, not a regular file", false},
      {{"-o", "null.wav"}, "keylark-export: cannot write null.wav: Is a device, not a regular file", true},
      // /dev/full's own numbers: writing it would fail, replacing it would
      // take the device away.
      {{"--groups", "--answers", "full", "-o", "out.wav"}, "keylark-export: cannot write full: Is a device, not a regular file",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ScratchFolder folder;
    ASSERT_EQ(mkfifo(folder.file("fifo.wav").c_str(), 0644), 0);
    std::filesystem::create_symlink("fifo.wav", folder.path() / "link.wav");
    Names names{"fifo.wav", "link.wav"};
    if (c.device && !(makeDevice(folder, "null.wav", 3) && makeDevice(folder, "full", 7))) continue;
    if (c.device) names = {"fifo.wav", "full", "link.wav", "null.wav"};
    const ProgramRun run = runExport(folder, c.arguments, "E");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, c.message + "\n");
    EXPECT_EQ(folder.names(), names);
    EXPECT_TRUE(std::filesystem::is_fifo(folder.path() / "fifo.wav"));
    if (c.device) EXPECT_TRUE(std::filesystem::is_character_file(folder.path() / "full"));
  }
}

TEST(ExportSentenceFile, GivenAFileThatLoadRefusesWeShouldRefuseItAtOnce) {
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {"/dev/zero", "keylark-export: cannot read /dev/zero: Is a device, not a regular file"},
      {"fifo.dat", "keylark-export: cannot read fifo.dat: Is a named pipe, not a regular file"},
      {"folder.dat", "keylark-export: cannot read folder.dat: Is a directory"},
      {"missing.dat", "keylark-export: cannot read missing.dat: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ScratchFolder folder;
    ASSERT_EQ(mkfifo(folder.file("fifo.dat").c_str(), 0644), 0);
    std::filesystem::create_directory(folder.path() / "folder.dat");
    const ProgramRun run = runExport(folder, {"--sentences", c.path, "-o", "out.wav"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, c.message + "\n");
    EXPECT_EQ(folder.names(), (Names{"fifo.dat", "folder.dat"}));
  }
}

TEST(ExportSentenceFile, GivenAHugeSparseFileWeShouldReadItsSentencesWithoutReadingItsHoles) {
  // A terabyte of holes between the sentences: read byte by byte it would
  // take far longer than the test may.
  ScratchFolder folder;
  folder.write("HUGE.DAT", "CQ\r\nDE\r\n");
  std::error_code error;
  std::filesystem::resize_file(folder.file("HUGE.DAT"), std::uintmax_t{1} << 40, error);
  if (error) std::filesystem::resize_file(folder.file("HUGE.DAT"), std::uintmax_t{8} << 30);
  {
    std::FILE* file = std::fopen(folder.file("HUGE.DAT").c_str(), "ab");
    std::fputs("K\r\n", file);
    std::fclose(file);
  }
  const ProgramRun run = runExport(folder, {"--sentences", "HUGE.DAT", "-o", "out.wav"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(latinText(decode(readAudio(folder.file("out.wav")), 8.4 / 140).elements), "CQ DE K");
}

TEST(ExportInput, GivenANamedPipeAsTheInputWeShouldSayWeWaitAndReadItAsStandardInput) {
  ScratchFolder folder;
  ASSERT_EQ(mkfifo(folder.file("in.txt").c_str(), 0644), 0);
  RunningExport running(folder, {"in.txt", "-o", "out.wav"});
  {
    std::FILE* writer = std::fopen(folder.file("in.txt").c_str(), "w");  // waits for the program to open it
    ASSERT_NE(writer, nullptr);
    std::fputs("CQ DE\nK\n", writer);
    std::fclose(writer);
  }
  const ProgramRun run = running.wait();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "keylark-export: in.txt is a named pipe: reading the text from it once a program writes it\n");
  EXPECT_EQ(latinText(decode(readAudio(folder.file("out.wav")), 8.4 / 140).elements), "CQ DE K");
}

// The names a running export has in `folder`, its input aside.
Names namesBesides(const ScratchFolder& folder, const std::string& input) {
  Names names = folder.names();
  std::erase(names, input);
  return names;
}

// Whether this folder's file system makes files without a name.
bool makesUnnamedFiles(const ScratchFolder& folder) {
  const int fd = open(folder.path().c_str(), O_TMPFILE | O_RDWR, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

TEST(ExportInterrupted, GivenSigkillDuringTheRenderWeShouldLeaveNoNamedFileOrHaveTheNextExportClearIt) {
  ScratchFolder folder;
  folder.write("in.txt", parisFor(600));
  folder.write("out.wav", "old audio");
  {
    RunningExport running(folder, {"in.txt", "-o", "out.wav"});
    running.readLine();
    // Well into the render: 2 MB of the 58 MB.
    const std::filesystem::path descriptors = "/proc/" + std::to_string(running.pid()) + "/fd";
    for (bool rendering = false; !rendering && running.running(); std::this_thread::sleep_for(10ms)) {
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
        struct stat status {};
        if (stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 2'000'000)
          rendering = true;
      }
    }
    if (makesUnnamedFiles(folder)) EXPECT_EQ(namesBesides(folder, "in.txt"), Names{"out.wav"});
    running.signal(SIGKILL);
    EXPECT_EQ(running.wait().exitCode, 128 + SIGKILL);
  }
  EXPECT_EQ(readBytes(folder.file("out.wav")), "old audio");
  if (makesUnnamedFiles(folder)) EXPECT_EQ(namesBesides(folder, "in.txt"), Names{"out.wav"});
  // Whatever the file system, the next export into the folder leaves only
  // what the user asked for.
  ASSERT_EQ(runExport(folder, {"-o", "next.wav"}, "E").exitCode, 0);
  EXPECT_EQ(namesBesides(folder, "in.txt"), (Names{"next.wav", "out.wav"}));
}

// The number of a process that has ended.
pid_t endedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(ExportInterrupted, GivenTemporaryFilesLeftInTheFolderWeShouldClearOnlyOrphansOfOurOwn) {
  ScratchFolder folder;
  const std::string dead = std::to_string(endedProcess());
  const std::string orphan = ".keylark-export." + dead + ".Ab3xYz";
  const std::string held = ".keylark-export." + dead + ".Held00";              // locked by a program still writing it
  const std::string alive = ".keylark-export." + std::to_string(getpid()) + ".Live00";  // its program runs
  const std::string stranger = ".out.wav.Qr5tUv";                              // not ours
  for (const std::string& name : {orphan, held, alive, stranger}) folder.write(name, "partial audio");
  const int lock = open(folder.file(held).c_str(), O_RDONLY);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  ASSERT_EQ(runExport(folder, {"-o", "out.wav"}, "E").exitCode, 0);
  close(lock);
  Names kept{held, alive, stranger, "out.wav"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(folder.names(), kept);
}

}  // namespace
}  // namespace kl::exporter::test
