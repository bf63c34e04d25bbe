// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/failure.h"

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ios>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <typeinfo>

namespace kl {

namespace {

// A small stable hash of a name (FNV-1a), 100 to 999, so that a location stays
// the same across builds and machines. docs/ERRORS.md shows how to find a
// location's file again (scripts/where_erl.py).
int namePart(std::string_view name) {
  unsigned hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return static_cast<int>(hash % 900 + 100);
}

}  // namespace

int locationOf(const std::source_location& where) {
  // File part: the hash of the file's base name. Line part: the source line.
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  return namePart(file) * 10000 + static_cast<int>(where.line() % 10000);
}

int locationOfHandler(std::string_view handlerName) { return namePart(handlerName) * 10000; }

RunError libraryFailure(const std::exception& exception, int location) {
  // Most derived kinds first: std::filesystem_error is a system_error, and
  // out_of_range and length_error are logic errors.
  auto kind = [&exception]() -> int {
    if (dynamic_cast<const std::bad_alloc*>(&exception)) return errOutOfMemory;
    if (dynamic_cast<const std::out_of_range*>(&exception)) return errSubscript;
    if (dynamic_cast<const std::length_error*>(&exception)) return errStringTooLong;
    if (dynamic_cast<const std::overflow_error*>(&exception) || dynamic_cast<const std::underflow_error*>(&exception) ||
        dynamic_cast<const std::range_error*>(&exception))
      return errOverflow;
    if (dynamic_cast<const std::invalid_argument*>(&exception) || dynamic_cast<const std::domain_error*>(&exception))
      return errOutOfRange;
    if (dynamic_cast<const std::ios_base::failure*>(&exception) ||
        dynamic_cast<const std::filesystem::filesystem_error*>(&exception))
      return errBadFile;
    if (dynamic_cast<const std::system_error*>(&exception)) return errDevice;
    return errInternal;
  };
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> type(abi::__cxa_demangle(typeid(exception).name(), nullptr, nullptr, &status),
                                              std::free);
  return RunError(kind(), location, std::string(type ? type.get() : typeid(exception).name()) + ": " + exception.what());
}

void fail(int number, std::string detail, std::source_location where) {
  throw RunError(number, locationOf(where), std::move(detail));
}

void endProgram(int exitCode) { throw ProgramEnd{exitCode}; }

}  // namespace kl
