// Files, as whole byte strings: reading a text file and creating a new one.
// Parsing lines is the program's own business, so that the rules of each file
// (settings, sentence files, the help document) live next to their users and
// can be tested on bytes. The fake keeps a virtual file system in memory.
#pragma once

#include <string>

namespace kl::platform {

struct FileRead {
  int error = 0;           // 0, errFileNotFound (63) or errBadFile (52)
  std::string bytes;       // the whole file when error is 0
  std::string message;     // the system's reason, in UTF-8, when error is not 0
};

FileRead readFile(const std::string& path);

// Creates `path` with `bytes`. Never overwrites: an existing file gives
// errFileExists (64); any other failure errBadFile (52). Returns 0 on success.
// A failed write leaves no partial file behind.
int createFile(const std::string& path, const std::string& bytes, std::string* message = nullptr);

// Deletes a file; returns 0 or errBadFile.
int deleteFile(const std::string& path);

bool fileExists(const std::string& path);

}  // namespace kl::platform
