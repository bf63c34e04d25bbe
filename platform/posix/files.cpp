// Files on a POSIX file system, shared by the Qt platform.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace kl::platform
