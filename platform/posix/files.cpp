// Files on a POSIX file system, shared by the Qt platform.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/failure.h"

namespace kl::platform {

FileRead readFile(const std::string& path) {
  FileRead result;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = (errno == ENOENT || errno == ENOTDIR) ? errFileNotFound : errBadFile;
    result.message = std::strerror(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    result.error = errBadFile;
    result.message = std::strerror(EISDIR);
    return result;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errBadFile;
      result.message = std::strerror(errno);
      result.bytes.clear();
      break;
    }
    if (n == 0) break;
    result.bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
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

int createFileBeside(const std::string& path, const std::string& bytes, std::string* tempPath, std::string* message) {
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string name = folder + "." + base + ".XXXXXX";
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    if (message) *message = std::strerror(errno);
    return errBadFile;
  }
  // mkostemp makes the file private; give it the mode a new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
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

int replaceFile(const std::string& tempPath, const std::string& path, std::string* message) {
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
