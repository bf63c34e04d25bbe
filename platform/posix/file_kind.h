// SPDX-License-Identifier: GPL-3.0-or-later
// What kind of file a name turned out to be, in the words every file of the
// program uses when it will not read or replace it.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace kl::platform::posix {

// Why a file of this type is not taken as a plain file; nullptr for a
// regular file.
inline const char* notRegularFileReason(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "Is a named pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "Is a device, not a regular file";
  if (S_ISSOCK(mode)) return "Is a socket, not a regular file";
  return "Is not a regular file";
}

}  // namespace kl::platform::posix
