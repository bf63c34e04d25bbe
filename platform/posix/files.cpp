// Files on a POSIX file system, shared by the Qt platform.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/failure.h"

namespace kl::platform {

namespace {

// Why a file of this type is not read; nullptr for a regular file.
const char* refusal(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "Is a named pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "Is a device, not a regular file";
  if (S_ISSOCK(mode)) return "Is a socket, not a regular file";
  return "Is not a regular file";
}

OpenedFile failed(int error, std::string message) {
  OpenedFile opened;
  opened.error = error;
  opened.message = std::move(message);
  return opened;
}

}  // namespace

OpenedFile openFileForReading(const std::string& path) {
  // The type is known before the file is opened, so that no device is ever
  // opened (which may have effects of its own). The open itself does not
  // block, should the name become a pipe in between, and what was opened is
  // checked again.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    const int err = errno;
    return failed((err == ENOENT || err == ENOTDIR) ? errFileNotFound : errBadFile, std::strerror(err));
  }
  if (const char* reason = refusal(named.st_mode)) return failed(errBadFile, reason);

  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return failed((err == ENOENT || err == ENOTDIR) ? errFileNotFound : errBadFile, std::strerror(err));
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    const int err = errno;
    ::close(fd);
    return failed(errBadFile, std::strerror(err));
  }
  if (const char* reason = refusal(opened.st_mode)) {
    ::close(fd);
    return failed(errBadFile, reason);
  }
  OpenedFile file;
  file.handle = fd;
  return file;
}

FilePiece readFilePiece(int handle, std::size_t maxBytes, bool squeezeHoles) {
  FilePiece piece;
  if (squeezeHoles) {
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    off_t data = at < 0 ? -1 : ::lseek(handle, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) data = ::lseek(handle, 0, SEEK_END);  // a hole up to the end
    if (data > at) {
      piece.bytes.assign(1, '\0');
      return piece;
    }
    if (data < 0 && at >= 0) ::lseek(handle, at, SEEK_SET);  // no holes known here: read on
  }
  piece.bytes.resize(maxBytes);
  for (;;) {
    const ssize_t n = ::read(handle, piece.bytes.data(), maxBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      piece.error = errBadFile;
      piece.message = std::strerror(errno);
      piece.bytes.clear();
      return piece;
    }
    piece.bytes.resize(static_cast<std::size_t>(n));
    return piece;
  }
}

void closeFile(int handle) {
  if (handle >= 0) ::close(handle);
}

FileRead readFile(const std::string& path) {
  FileRead result;
  const OpenedFile file = openFileForReading(path);
  if (file.error != 0) {
    result.error = file.error;
    result.message = file.message;
    return result;
  }
  for (;;) {
    FilePiece piece = readFilePiece(file.handle, 65536);
    if (piece.error != 0) {
      result.error = piece.error;
      result.message = piece.message;
      result.bytes.clear();
      break;
    }
    if (piece.bytes.empty()) break;
    result.bytes += piece.bytes;
  }
  closeFile(file.handle);
  return result;
}

int createFile(const std::string& path, const std::string& bytes, std::string* message) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    int err = errno;
    if (message) *message = std::strerror(err);
    return err == EEXIST ? errFileExists : errBadFile;
  }
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (message) *message = std::strerror(errno);
      ::close(fd);
      ::unlink(path.c_str());  // never leave a partial file behind
      return errBadFile;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    if (message) *message = std::strerror(errno);
    ::unlink(path.c_str());
    return errBadFile;
  }
  return 0;
}

int deleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errBadFile; }

bool fileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace kl::platform
