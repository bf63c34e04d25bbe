// SPDX-License-Identifier: GPL-3.0-or-later
#include "export_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kl::exporter::test {

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "keylark-export-test.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::vector<std::string> ScratchFolder::names() const { return namesOf(path_); }

std::vector<std::string> ScratchFolder::namesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string readBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

namespace {

// In the child: becomes keylark-export with `arguments`.
[[noreturn]] void execExport(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(KEYLARK_EXPORT_PATH));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The program starts as from a shell, not with the tests' own SIGPIPE
  // ignored (an ignored signal stays ignored across exec).
  std::signal(SIGPIPE, SIG_DFL);
  execv(KEYLARK_EXPORT_PATH, argv.data());
  _exit(127);
}

// The exit code, or 128 plus the signal that ended the program, as a shell reports it.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

ProgramRun runExport(const ScratchFolder& folder, const std::vector<std::string>& arguments, const std::string& input,
                     std::int64_t fileSizeLimit) {
  // The streams go through files in a folder of their own, so that the
  // tested folder holds only what the program wrote.
  ScratchFolder streams;
  streams.write("in", input);
  const std::string in = streams.file("in"), out = streams.file("out"), err = streams.file("err");

  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    const int inFd = open(in.c_str(), O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(inFd, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    if (fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execExport(arguments);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ProgramRun run;
  run.exitCode = exitCodeOf(status);
  run.out = readBytes(out);
  run.err = readBytes(err);
  return run;
}

RunningExport::RunningExport(const ScratchFolder& folder, const std::vector<std::string>& arguments, const std::string& input) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  const std::string err = streams_.file("err");
  pid_ = fork();
  if (pid_ == 0) {
    // No core file in the tested folder when a signal asks for one.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execExport(arguments);
  }
  close(in[0]);
  close(out[1]);
  out_ = out[0];
  // The test itself must not die of a program that stopped reading.
  std::signal(SIGPIPE, SIG_IGN);
  for (size_t at = 0; at < input.size();) {
    const ssize_t n = ::write(in[1], input.data() + at, input.size() - at);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  close(in[1]);
}

RunningExport::~RunningExport() {
  if (!waited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

std::string RunningExport::readLine() {
  std::string line;
  char c = 0;
  while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

std::int64_t RunningExport::peakResidentBytes() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      std::int64_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return -1;
}

void RunningExport::signal(int signalNumber) const { kill(pid_, signalNumber); }

bool RunningExport::running() {
  if (!waited_ && waitpid(pid_, &status_, WNOHANG) == pid_) waited_ = true;
  return !waited_;
}

ProgramRun RunningExport::wait() {
  ProgramRun run;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(out_, buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<size_t>(n));
  if (!waited_) waitpid(pid_, &status_, 0);
  waited_ = true;
  run.exitCode = exitCodeOf(status_);
  run.err = readBytes(streams_.file("err"));
  return run;
}

}  // namespace kl::exporter::test
