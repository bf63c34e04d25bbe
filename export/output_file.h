// SPDX-License-Identifier: GPL-3.0-or-later
// The files keylark-export writes, and how they take the place of the files
// the user named.
//
// A new file is written without a name, in the folder of the file it is to
// replace (O_TMPFILE), so that nothing of it is left whatever ends the
// program, SIGKILL and a crash included. Only once it is complete and on the
// disk does it get a name of its own beside the target and take the target's
// place. Where the file system cannot make a file without a name, it is
// written under a name ".keylark-export.PID.XXXXXX" and locked while it is
// written; a later export into that folder removes such a file when its
// program is gone.
//
// The files of one export (the audio and its answer key) take their places
// together or not at all: each old file is exchanged with its new one in one
// step, and put back if a later one fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kl::exporter {

// Where an output named `path` is written: a symbolic link is followed to
// the file it names (which may not exist yet).
struct OutputTarget {
  std::string path;              // the file that will be replaced or made
  std::string folder;            // its folder
  std::string name;              // its name in the folder
  bool exists = false;           // a file of that name is there now
  unsigned mode = 0;             // permissions the new file gets: the existing file's, else the usual ones
  std::uint64_t device = 0;      // the existing file's device and inode
  std::uint64_t inode = 0;
  std::uint64_t folderDevice = 0;
  std::uint64_t folderInode = 0;
};

// Throws ExportError, before anything is written, when the output cannot be
// a file there: a folder, a named pipe, a device or a socket of that name, a
// file or a folder the user may not write, no such folder.
OutputTarget outputTarget(const std::string& path);

// Whether two targets are one file: the same inode, or (for files not made
// yet) the same name in the same folder, however the paths spell them.
bool sameFile(const OutputTarget& a, const OutputTarget& b);

// Bytes free for an ordinary user in `folder`; throws ExportError.
std::int64_t freeBytes(const std::string& folder, const std::string& output);

// Removes what an export that was killed left in `folder`: its named
// temporary files whose program no longer runs and that no one holds.
void clearOrphans(const std::string& folder);

// A file being made for `target`, not yet under the target's name.
class NewFile {
 public:
  // Throws ExportError.
  NewFile(const OutputTarget& target, const std::string& shownPath);
  ~NewFile();  // removes the file unless it took the target's place
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int descriptor() const { return fd_; }
  const std::string& shownPath() const { return shownPath_; }

  // Appends `bytes`; throws ExportError with the system's reason.
  void write(const std::string& bytes);
  // Puts what was written on the disk; throws ExportError.
  void finish();

 private:
  friend void replaceTogether(const std::vector<NewFile*>& files);
  void giveName();  // a name of its own beside the target

  OutputTarget target_;
  std::string shownPath_;   // the output as the user named it, for messages
  int fd_ = -1;
  std::string namedPath_;   // its own name beside the target, once it has one
  bool placed_ = false;     // it has taken the target's place
};

// Gives each finished file its target's name: all of them, or none and every
// target as it was. Throws ExportError.
void replaceTogether(const std::vector<NewFile*>& files);

// "cannot write PATH: REASON".
[[noreturn]] void cannotWrite(const std::string& path, int error);

}  // namespace kl::exporter
