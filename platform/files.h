// SPDX-License-Identifier: GPL-3.0-or-later
// Files as byte strings: reading a text file whole or piece by piece, and
// creating a new one. Parsing lines is the program's own business, so that the
// rules of each file (settings, sentence files, the help document) live next
// to their users and can be tested on bytes. The fake keeps a virtual file
// system in memory.
//
// Only regular files are read, and opening never blocks: a named pipe, a
// device, a socket or a directory is refused with errBadFile and a message
// that says what it is, so that no name typed into a dialog can hang the
// program or feed it bytes without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kl::platform {

struct FileRead {
  int error = 0;           // 0, errFileNotFound (63) or errBadFile (52)
  std::string bytes;       // the whole file when error is 0
  std::string message;     // the system's reason, in UTF-8, when error is not 0
  bool truncated = false;  // readFileStart: the file holds more than was read
};

// The whole file. One longer than `maxBytes` is not read: errBadFile with
// the system's "File too large", so that a small file (the settings) that
// turned out huge costs no memory.
FileRead readFile(const std::string& path, std::size_t maxBytes = SIZE_MAX);

// A file opened for reading piece by piece, so that what a reader keeps is
// its own choice and not the file's size.
struct OpenedFile {
  int handle = -1;         // for readFilePiece and closeFile when error is 0
  int error = 0;           // 0, errFileNotFound (63) or errBadFile (52)
  std::string message;     // the system's reason, in UTF-8, when error is not 0
};
OpenedFile openFileForReading(const std::string& path);

struct FilePiece {
  int error = 0;           // 0 or errBadFile (52)
  std::string bytes;       // the next bytes; empty at the end of the file
  std::string message;     // UTF-8, when error is not 0
};
// Reads at most `maxBytes` of the next bytes into `piece`, whose buffer is
// used again from one piece to the next. With `squeezeHoles`, a hole of a
// sparse file, which would read as NUL bytes, comes as one NUL byte: for
// readers to which a run of NUL bytes means no more than one does.
void readFilePiece(int handle, std::size_t maxBytes, FilePiece& piece, bool squeezeHoles = false);
void closeFile(int handle);

// Creates `path` with `bytes`. Never overwrites: an existing file gives
// errFileExists (64); any other failure errBadFile (52). Returns 0 on success.
// A failed write leaves no partial file behind.
int createFile(const std::string& path, const std::string& bytes, std::string* message = nullptr);

// Deletes a file; returns 0 or errBadFile.
int deleteFile(const std::string& path);

bool fileExists(const std::string& path);

// The first `maxBytes` bytes of a regular file, opened without blocking: a
// named pipe, a device or a folder is errBadFile, a missing file
// errFileNotFound. For small files of the program's own (the settings file,
// the help document), so that no path can hang or exhaust the program.
FileRead readFileStart(const std::string& path, std::size_t maxBytes);

// Replacing a file safely, in two steps: first the new content goes to a new
// file of a name of its own in the same folder as `path`, flushed to the disk,
// with the permissions of the file it will replace (a new file's where there
// is none) (0, and its name in `tempPath`; or errBadFile with the reason,
// leaving nothing behind). Then `replaceFile` puts it in the place of `path` in one
// step, so that `path` is always either the old file or the new one (0; or
// errBadFile with the reason, and the new file is removed). A symbolic link
// is followed to the file it names, which is replaced while the link stays;
// a name that is a named pipe, a device, a socket or a folder (or a link to
// one) is left alone: errBadFile with the reason.
int createFileBeside(const std::string& path, const std::string& bytes, std::string* tempPath,
                     std::string* message = nullptr);
int replaceFile(const std::string& tempPath, const std::string& path, std::string* message = nullptr);

}  // namespace kl::platform
