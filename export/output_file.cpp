// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <random>

#include "export/export_error.h"
#include "platform/posix/file_kind.h"

namespace kl::exporter {

void cannotWrite(const std::string& path, int error) {
  throw ExportError("cannot write " + path + ": " + std::strerror(error));
}

namespace {


constexpr const char* kOwnPrefix = ".keylark-export.";

// ".keylark-export.PID.XXXXXX" in `folder`, for mkstemp or with six random
// characters of its own.
std::string ownName(const std::string& folder, bool random) {
  std::string suffix = "XXXXXX";
  if (random) {
    static std::mt19937_64 draw{std::random_device{}()};
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (char& c : suffix) c = letters[draw() % (sizeof letters - 1)];
  }
  return (std::filesystem::path(folder) / (kOwnPrefix + std::to_string(getpid()) + "." + suffix)).string();
}

// The named temporary files of this program, for the signal handler: it may
// only touch what is async-signal-safe, so fixed buffers.
char pendingPaths[2][4096];

void removePendingAndDie(int signalNumber) {
  for (char* path : pendingPaths)
    if (path[0] != '\0') unlink(path);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void watchPending(const std::string& path) {
  for (char* slot : pendingPaths) {
    if (slot[0] != '\0' || path.size() >= sizeof pendingPaths[0]) continue;
    std::memcpy(slot, path.c_str(), path.size() + 1);
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    // Every signal whose default is to end the program and that a handler
    // can act on.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF})
      sigaction(signalNumber, &action, nullptr);
    return;
  }
}

void forgetPending(const std::string& path) {
  for (char* slot : pendingPaths)
    if (path == slot) slot[0] = '\0';
}

// Whether process `pid` runs (as far as this process can see).
bool running(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

void syncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

OutputTarget outputTarget(const std::string& path) {
  std::filesystem::path target(path);
  // Follow symbolic links as the kernel would, but to the end: the new file
  // replaces the one the link names, and the link stays.
  for (int hops = 0;; ++hops) {
    struct stat link {};
    if (lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    if (hops == 40) cannotWrite(path, ELOOP);
    char named[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), named, sizeof named - 1);
    if (length < 0) cannotWrite(path, errno);
    const std::filesystem::path next(std::string(named, static_cast<size_t>(length)));
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  OutputTarget result;
  result.path = target.string();
  result.folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  result.name = target.filename().string();
  struct stat existing {};
  if (stat(result.path.c_str(), &existing) == 0) {
    // Only a regular file is replaced: a named pipe or a device is not
    // ours to turn into a file.
    if (const char* reason = platform::posix::notRegularFileReason(existing.st_mode)) throw ExportError("cannot write " + path + ": " + reason);
    // A file that its owner made read-only is not replaced either.
    if (faccessat(AT_FDCWD, result.path.c_str(), W_OK, AT_EACCESS) != 0) cannotWrite(path, errno);
    result.exists = true;
    result.mode = existing.st_mode & 07777;
    result.device = existing.st_dev;
    result.inode = existing.st_ino;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    result.mode = 0666 & ~mask;
  }
  struct stat folder {};
  if (stat(result.folder.c_str(), &folder) != 0) cannotWrite(path, errno);
  if (!S_ISDIR(folder.st_mode)) cannotWrite(path, ENOTDIR);
  if (faccessat(AT_FDCWD, result.folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) cannotWrite(path, errno);
  result.folderDevice = folder.st_dev;
  result.folderInode = folder.st_ino;
  return result;
}

bool sameFile(const OutputTarget& a, const OutputTarget& b) {
  if (a.exists || b.exists) return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
  return a.folderDevice == b.folderDevice && a.folderInode == b.folderInode && a.name == b.name;
}

std::int64_t freeBytes(const std::string& folder, const std::string& output) {
  struct statvfs space {};
  if (statvfs(folder.c_str(), &space) != 0) cannotWrite(output, errno);
  return static_cast<std::int64_t>(space.f_bavail) * static_cast<std::int64_t>(space.f_frsize);
}

void clearOrphans(const std::string& folder) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return;
  const std::string_view prefix = kOwnPrefix;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    // ".keylark-export.PID.XXXXXX": the program that made it, by number.
    const std::string_view rest = name.substr(prefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (error != std::errc() || pid <= 0 || std::string_view(end, rest.data() + rest.size() - end).size() != 7 || *end != '.')
      continue;
    if (pid == getpid() || running(pid)) continue;
    // Held by a program that still writes it (one in another process
    // namespace, say): not an orphan.
    const int fd = openat(dirfd(listing), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlinkat(dirfd(listing), entry->d_name, 0);
    close(fd);
  }
  closedir(listing);
}

NewFile::NewFile(const OutputTarget& target, const std::string& shownPath) : target_(target), shownPath_(shownPath) {
  fd_ = open(target_.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // No file without a name on this file system: a named one, locked
    // while it is ours.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) cannotWrite(shownPath_, errno);
    std::string pattern = ownName(target_.folder, false);
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) cannotWrite(shownPath_, errno);
    namedPath_ = pattern;
    watchPending(namedPath_);
    flock(fd_, LOCK_EX | LOCK_NB);
  }
  // The output keeps the permissions of the file it replaces, or gets the
  // usual ones.
  fchmod(fd_, static_cast<mode_t>(target_.mode));
}

NewFile::~NewFile() {
  if (fd_ >= 0) close(fd_);
  if (!placed_ && !namedPath_.empty()) unlink(namedPath_.c_str());
  forgetPending(namedPath_);
}

void NewFile::write(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd_, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) cannotWrite(shownPath_, n < 0 ? errno : ENOSPC);
    at += static_cast<size_t>(n);
  }
}

void NewFile::finish() {
  if (fsync(fd_) != 0) cannotWrite(shownPath_, errno);
}

void NewFile::giveName() {
  if (!namedPath_.empty()) return;
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = ownName(target_.folder, true);
    int linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc, the descriptor itself (which needs more privilege).
    if (linked != 0 && errno == ENOENT) linked = linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (linked == 0) {
      namedPath_ = name;
      watchPending(namedPath_);
      return;
    }
    if (errno != EEXIST) cannotWrite(shownPath_, errno);
  }
  cannotWrite(shownPath_, EEXIST);
}

namespace {

// How a new file took its target's place, so that it can be undone.
enum class Placed {
  exchanged,  // the old file is now under the new file's own name
  created,    // there was no old file
  replaced,   // the old file is gone (the file system cannot exchange)
};

// Puts `from` in the place of `to`; the old `to` stays under `from` when
// the file system can exchange the two in one step.
Placed place(const std::string& from, const std::string& to, int& error) {
  error = 0;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return Placed::exchanged;
  if (errno == ENOENT && renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return Placed::created;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOENT) {
    error = errno;
    return Placed::replaced;
  }
  struct stat old {};
  const bool existed = stat(to.c_str(), &old) == 0;
  if (rename(from.c_str(), to.c_str()) != 0) error = errno;
  return existed ? Placed::replaced : Placed::created;
}

}  // namespace

void replaceTogether(const std::vector<NewFile*>& files) {
  for (NewFile* file : files) file->giveName();
  std::vector<Placed> done;
  for (NewFile* file : files) {
    int error = 0;
    const Placed placed = place(file->namedPath_, file->target_.path, error);
    if (error == 0) {
      done.push_back(placed);
      continue;
    }
    // Back as they were, the last placed first.
    for (size_t i = done.size(); i-- > 0;) {
      NewFile& undone = *files[i];
      if (done[i] == Placed::exchanged)
        renameat2(AT_FDCWD, undone.namedPath_.c_str(), AT_FDCWD, undone.target_.path.c_str(), RENAME_EXCHANGE);
      else if (done[i] == Placed::created)
        rename(undone.target_.path.c_str(), undone.namedPath_.c_str());
    }
    cannotWrite(file->shownPath_, error);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    NewFile& file = *files[i];
    // The old file, now under the new one's own name, goes.
    if (done[i] == Placed::exchanged) unlink(file.namedPath_.c_str());
    forgetPending(file.namedPath_);
    file.placed_ = true;
    syncFolder(file.target_.folder);
  }
}

}  // namespace kl::exporter
