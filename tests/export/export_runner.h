// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built keylark-export in a scratch folder of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kl::exporter::test {

struct ProgramRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// A fresh, empty folder, removed with everything in it at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const;
  // Names of the files in the folder, sorted (hidden ones too).
  std::vector<std::string> names() const;
  static std::vector<std::string> namesOf(const std::filesystem::path& folder);

 private:
  std::filesystem::path path_;
};

// keylark-export with `arguments`, run in `folder`, `input` on standard input;
// with `fileSizeLimit` (ulimit -f) [bytes] when it is not -1.
ProgramRun runExport(const ScratchFolder& folder, const std::vector<std::string>& arguments, const std::string& input = "",
                     std::int64_t fileSizeLimit = -1);

std::string readBytes(const std::string& path);

// keylark-export started and left running, `input` written to its standard
// input through a pipe; its standard output is read as it comes.
class RunningExport {
 public:
  RunningExport(const ScratchFolder& folder, const std::vector<std::string>& arguments, const std::string& input = "");
  ~RunningExport();  // ends the program if it still runs
  RunningExport(const RunningExport&) = delete;
  RunningExport& operator=(const RunningExport&) = delete;

  int pid() const { return pid_; }
  // The next line of standard output, without its line end; "" at its end.
  std::string readLine();
  // The largest resident memory the process has had so far [bytes], from /proc.
  std::int64_t peakResidentBytes() const;
  void signal(int signalNumber) const;
  // Whether the program is still running (it has not ended yet).
  bool running();
  // Waits for the end; the rest of standard output and all of standard error.
  ProgramRun wait();

 private:
  int pid_ = -1;
  int out_ = -1;  // read end of the standard output pipe
  ScratchFolder streams_;
  bool waited_ = false;  // the program has ended and been waited for
  int status_ = 0;       // its wait status then
};

}  // namespace kl::exporter::test
