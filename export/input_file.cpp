// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "export/export_error.h"

namespace kl::exporter {
namespace {

// An unnamed file in the temporary folder (O_TMPFILE; else one unlinked at
// once), so nothing is left behind, whatever ends the program.
std::FILE* unnamedTemporaryFile(const std::string& forWhat) {
  const char* folder = std::getenv("TMPDIR");
  const std::string where = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  int fd = open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::string pattern = where + "/keylark-export.XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) throw ExportError("cannot read " + forWhat + ": no room for a copy of it in " + where + ": " + std::strerror(errno));
    unlink(pattern.c_str());
  }
  std::FILE* file = fdopen(fd, "w+b");
  if (file == nullptr) {
    close(fd);
    throw ExportError("cannot read " + forWhat + ": " + std::strerror(errno));
  }
  return file;
}

}  // namespace

InputFile::InputFile(const std::string& path, bool readTwice) {
  const bool standardInput = path.empty() || path == "-";
  name_ = standardInput ? "standard input" : path;
  if (standardInput) {
    if (isatty(STDIN_FILENO)) std::cerr << "keylark-export: reading the text from the terminal; end it with Ctrl-D\n";
    file_ = stdin;
  } else {
    // A named pipe is read as standard input is, once a program writes it:
    // the wait is said, not left to look like a hang.
    struct stat named {};
    if (stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode))
      std::cerr << "keylark-export: " << path << " is a named pipe: reading the text from it once a program writes it\n";
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) throw ExportError("cannot read " + name_ + ": " + std::strerror(errno));
    ownsFile_ = true;
  }
  struct stat status {};
  if (fstat(fileno(file_), &status) != 0) throw ExportError("cannot read " + name_ + ": " + std::strerror(errno));
  if (S_ISDIR(status.st_mode)) {
    if (ownsFile_) std::fclose(file_);
    throw ExportError("cannot read " + name_ + ": " + std::strerror(EISDIR));
  }
  if (readTwice && !S_ISREG(status.st_mode)) {
    copy_ = unnamedTemporaryFile(name_);
    copying_ = true;
  }
}

InputFile::~InputFile() {
  if (ownsFile_ && file_ != nullptr) std::fclose(file_);
  if (copy_ != nullptr && copy_ != file_) std::fclose(copy_);
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
  const std::size_t got = std::fread(buffer, 1, size, file_);
  if (got == 0 && std::ferror(file_)) throw ExportError("cannot read " + name_ + ": " + std::strerror(errno));
  if (!copying_ || got == 0) return got;
  // A stream that never ends (yes, /dev/urandom) must not fill the disk.
  copied_ += static_cast<std::int64_t>(got);
  if (copied_ > kLongestStream)
    throw ExportError("cannot read " + name_ + ": it goes on past " + std::to_string(kLongestStream >> 30) +
                      " GiB, more than a stream is kept aside for; give it as a file instead");
  if (std::fwrite(buffer, 1, got, copy_) != got)
    throw ExportError("cannot read " + name_ + ": no room for a copy of it: " + std::strerror(errno));
  return got;
}

void InputFile::rewind() {
  if (copying_) {
    // The rest of the stream first, so that the copy is whole.
    char block[65536];
    while (read(block, sizeof block) > 0) {
    }
    if (std::fflush(copy_) != 0) throw ExportError("cannot read " + name_ + ": no room for a copy of it: " + std::strerror(errno));
    if (ownsFile_) std::fclose(file_);
    file_ = copy_;
    ownsFile_ = true;
    copy_ = nullptr;
    copying_ = false;
  }
  if (std::fseek(file_, 0, SEEK_SET) != 0) throw ExportError("cannot read " + name_ + ": " + std::strerror(errno));
  std::clearerr(file_);
}

}  // namespace kl::exporter
