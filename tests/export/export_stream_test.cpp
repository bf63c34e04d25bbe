// SPDX-License-Identifier: GPL-3.0-or-later
// keylark-export on inputs of any size and any way of ending it: memory as
// the peak resident size of the real process, signals sent to it mid-render,
// a text read from a pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <thread>

#include "export_runner.h"
#include "morse_decoder.h"

namespace kl::exporter::test {
namespace {

using namespace std::chrono_literals;

// The size of the file that a running export writes in `folder`, once
// there is one (-1 before): found among the program's open files, since it
// has no name while it is written.
std::int64_t renderedBytes(const ScratchFolder& folder, int pid) {
  const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    const std::string file = std::filesystem::read_symlink(entry.path(), error).string();
    // An unnamed file shows as "#INODE (deleted)"; a named temporary by its own name.
    const std::string prefix = folder.path().string() + "/";
    if (error || !(file.starts_with(prefix + "#") || file.starts_with(prefix + ".keylark-export."))) continue;
    struct stat status {};
    if (stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_size;
  }
  return -1;
}

// Waits (within the test's time limit) until the render has written `bytes`,
// or the program has ended.
void waitForRender(const ScratchFolder& folder, RunningExport& running, std::int64_t bytes) {
  while (running.running() && renderedBytes(folder, running.pid()) < bytes) std::this_thread::sleep_for(10ms);
}

// Lines of ordinary text, `bytes` long in all.
std::string longText(std::size_t bytes) {
  const std::string line = "CQ CQ DE JA1ZZZ JA1ZZZ PSE K 599 73 TU\n";
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  return text;
}

TEST(ExportMemory, GivenTensOfMegabytesOfTextWeShouldRenderInSmallConstantMemory) {
  ScratchFolder folder;
  folder.write("big.txt", longText(20'000'000));
  RunningExport running(folder, {"big.txt", "--lpm", "181", "--rate", "8000", "-o", "big.flac"});
  // The forecast line comes once the whole text has been read and measured;
  // then the render runs until stopped.
  EXPECT_NE(running.readLine().find("big.flac: FLAC, 8000 Hz, "), std::string::npos);
  waitForRender(folder, running, 4'000'000);
  const std::int64_t peak = running.peakResidentBytes();
  running.signal(SIGTERM);
  const ProgramRun run = running.wait();
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 50'000'000) << "peak resident memory";
  EXPECT_EQ(run.exitCode, 128 + SIGTERM);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"big.txt"});
}

TEST(ExportInterrupted, GivenASignalThatEndsTheProgramWeShouldLeaveNothingBehind) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2}) {
    SCOPED_TRACE(strsignal(signalNumber));
    ScratchFolder folder;
    folder.write("in.txt", longText(2000));
    RunningExport running(folder, {"in.txt", "-o", "out.wav"});
    running.readLine();
    waitForRender(folder, running, 100'000);
    running.signal(signalNumber);
    const ProgramRun run = running.wait();
    EXPECT_EQ(run.exitCode, 128 + signalNumber);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"in.txt"});
  }
}

TEST(ExportInput, GivenATextThroughAPipeWeShouldReadItAsAFileIsRead) {
  ScratchFolder folder;
  RunningExport running(folder, {"-o", "out.wav"}, "CQ DE\nK");
  const ProgramRun run = running.wait();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(latinText(decode(readAudio(folder.file("out.wav")), 8.4 / 140).elements), "CQ DE K");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"out.wav"});
}

}  // namespace
}  // namespace kl::exporter::test
