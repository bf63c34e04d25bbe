// SPDX-License-Identifier: GPL-3.0-or-later
// Files on a POSIX file system, shared by the Qt platform.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/file_kind.h"
#include "runtime/failure.h"

namespace kl::platform {

namespace {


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
  if (const char* reason = posix::notRegularFileReason(named.st_mode)) return failed(errBadFile, reason);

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
  if (const char* reason = posix::notRegularFileReason(opened.st_mode)) {
    ::close(fd);
    return failed(errBadFile, reason);
  }
  OpenedFile file;
  file.handle = fd;
  return file;
}

void readFilePiece(int handle, std::size_t maxBytes, FilePiece& piece, bool squeezeHoles) {
  piece.error = 0;
  piece.message.clear();
  if (squeezeHoles) {
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    off_t data = at < 0 ? -1 : ::lseek(handle, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) data = ::lseek(handle, 0, SEEK_END);  // a hole up to the end
    if (data > at) {
      piece.bytes.assign(1, '\0');
      return;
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
      return;
    }
    piece.bytes.resize(static_cast<std::size_t>(n));
    return;
  }
}

void closeFile(int handle) {
  if (handle >= 0) ::close(handle);
}

FileRead readFile(const std::string& path, std::size_t maxBytes) {
  FileRead result;
  const OpenedFile file = openFileForReading(path);
  if (file.error != 0) {
    result.error = file.error;
    result.message = file.message;
    return result;
  }
  FilePiece piece;
  for (;;) {
    readFilePiece(file.handle, 65536, piece);
    if (piece.error != 0) {
      result.error = piece.error;
      result.message = piece.message;
      result.bytes.clear();
      break;
    }
    if (piece.bytes.empty()) break;
    if (piece.bytes.size() > maxBytes - result.bytes.size()) {
      result.error = errBadFile;
      result.message = std::strerror(EFBIG);
      result.bytes.clear();
      break;
    }
    result.bytes += piece.bytes;
  }
  closeFile(file.handle);
  return result;
}

namespace {

// Writes all of `bytes` to `fd`; false with errno set on failure.
bool writeAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int createFile(const std::string& path, const std::string& bytes, std::string* message) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    int err = errno;
    if (message) *message = std::strerror(err);
    return err == EEXIST ? errFileExists : errBadFile;
  }
  if (!writeAll(fd, bytes)) {
    if (message) *message = std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());  // never leave a partial file behind
    return errBadFile;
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

namespace {

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

FileRead readFileStart(const std::string& path, std::size_t maxBytes) {
  FileRead result;
  // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    result.error = (errno == ENOENT || errno == ENOTDIR) ? errFileNotFound : errBadFile;
    result.message = std::strerror(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result.error = errBadFile;
    result.message = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
    return result;
  }
  std::vector<char> buffer(std::min<std::size_t>(maxBytes + 1, 65536));
  while (result.bytes.size() <= maxBytes) {
    const std::size_t want = std::min(buffer.size(), maxBytes + 1 - result.bytes.size());
    ssize_t n = ::read(fd, buffer.data(), want);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errBadFile;
      result.message = std::strerror(errno);
      result.bytes.clear();
      break;
    }
    if (n == 0) break;
    result.bytes.append(buffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  if (result.bytes.size() > maxBytes) {
    result.bytes.resize(maxBytes);
    result.truncated = true;
  }
  return result;
}

namespace {

// The file that replacing `path` replaces: symbolic links followed to the
// end, so that the link stays and the file it names (which may not exist
// yet) takes the new content. "" with the reason when that is something a
// replace must leave alone: a named pipe, a device, a socket, a folder.
std::string replacedPath(const std::string& path, std::string* message) {
  std::string target = path;
  for (int hops = 0;; ++hops) {
    struct stat named {};
    if (::lstat(target.c_str(), &named) != 0) {
      if (errno == ENOENT) return target;  // a new file
      if (message) *message = std::strerror(errno);
      return {};
    }
    if (!S_ISLNK(named.st_mode)) {
      if (const char* reason = posix::notRegularFileReason(named.st_mode)) {
        if (message) *message = reason;
        return {};
      }
      return target;
    }
    char link[PATH_MAX];
    const ssize_t length = hops < 40 ? ::readlink(target.c_str(), link, sizeof link - 1) : -1;
    if (length < 0) {
      if (message) *message = std::strerror(hops < 40 ? errno : ELOOP);
      return {};
    }
    const std::string next(link, static_cast<std::size_t>(length));
    const auto slash = target.find_last_of('/');
    target = next.front() == '/' || slash == std::string::npos ? next : target.substr(0, slash + 1) + next;
  }
}

}  // namespace

int createFileBeside(const std::string& named, const std::string& bytes, std::string* tempPath, std::string* message) {
  // Beside the file that will be replaced, so that the rename stays on its
  // file system.
  const std::string path = replacedPath(named, message);
  if (path.empty()) return errBadFile;
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string name = folder + "." + base + ".XXXXXX";
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    if (message) *message = std::strerror(errno);
    return errBadFile;
  }
  // mkostemp makes the file private; give it the mode of the file it
  // replaces (a read-only file stays read-only), else the mode a new file gets.
  struct stat replaced {};
  if (::stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
    ::fchmod(fd, replaced.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
    if (message) *message = std::strerror(errno);
    ::close(fd);
    ::unlink(name.c_str());
    return errBadFile;
  }
  if (::close(fd) != 0) {
    if (message) *message = std::strerror(errno);
    ::unlink(name.c_str());
    return errBadFile;
  }
  if (tempPath) *tempPath = name;
  return 0;
}

int replaceFile(const std::string& tempPath, const std::string& named, std::string* message) {
  const std::string path = replacedPath(named, message);
  if (path.empty()) {
    ::unlink(tempPath.c_str());
    return errBadFile;
  }
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    if (message) *message = std::strerror(errno);
    ::unlink(tempPath.c_str());
    return errBadFile;
  }
  // The new name itself is on the disk once the folder is.
  int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return 0;
}

}  // namespace kl::platform
