// Runs the built keylark-export in a scratch folder of its own.
#pragma once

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

 private:
  std::filesystem::path path_;
};

// keylark-export with `arguments`, run in `folder`, `input` on standard input.
ProgramRun runExport(const ScratchFolder& folder, const std::vector<std::string>& arguments, const std::string& input = "");

std::string readBytes(const std::string& path);

}  // namespace kl::exporter::test
