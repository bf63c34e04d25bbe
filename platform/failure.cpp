#include "platform/failure.h"

#include <string_view>

namespace kl {

int locationOf(const std::source_location& where) {
  // File part: a small stable hash of the file's base name, so a location
  // stays the same across builds and machines. Line part: the source line.
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  unsigned hash = 2166136261u;
  for (unsigned char c : file) hash = (hash ^ c) * 16777619u;
  return static_cast<int>(hash % 900 + 100) * 10000 + static_cast<int>(where.line() % 10000);
}

void fail(int number, std::string detail, std::source_location where) {
  throw RunError(number, locationOf(where), std::move(detail));
}

void endProgram(int exitCode) { throw ProgramEnd{exitCode}; }

}  // namespace kl
