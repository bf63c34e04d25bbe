// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time failures and the end of the program.
//
// A failure is an exception carrying the error number and the location (the
// program step that failed). It unwinds the failing handler and everything it
// called, up to the dispatcher or the main flow, where the program-wide error
// handler decides whether to resume or to end. Ending the program (the main
// window was closed, or the error report has run) is a separate exception so
// that no `catch (const RunError&)` can swallow it.
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace kl {

// Error numbers with fixed meanings; the others are ours.
enum ErrorNumber : int {
  errReadPastEnd = 58,      // a read went past the end of a file
  errFileNotFound = 63,     // a file to be read does not exist
  errFileExists = 64,       // a file to be written already exists
  errOverflow = 6,          // a value does not fit its integer
  errOutOfRange = 5,        // a value out of range
  errDivisionByZero = 11,
  errBadFile = 52,          // a file cannot be opened or read for another reason
  errStringTooLong = 14,
  errNoSuchControl = 423,
  errDevice = 57,           // a device (printer) refused
  // Failures of the C++ library inside the program (see libraryFailure).
  errOutOfMemory = 7,       // std::bad_alloc
  errSubscript = 9,         // std::out_of_range: a position or index outside its string or table
  errInternal = 51,         // any other exception of the library
};

// The location of a step: a number per source file and line, so that the two
// numbers a user reads off the error report find the step again.
int locationOf(const std::source_location& where);

struct RunError : std::exception {
  int number;    // ERR=
  int location;  // ERL=
  std::string detail;  // for the developer's log only; never shown in the window

  RunError(int number_, int location_, std::string detail_ = {})
      : number(number_), location(location_), detail(std::move(detail_)) {}
  const char* what() const noexcept override { return "KEYLARK run-time failure"; }
};

[[noreturn]] void fail(int number, std::string detail = {},
                       std::source_location where = std::source_location::current());

// The location given to a failure of the C++ library inside a command handler:
// the handler's name in place of the file name, line 0.
int locationOfHandler(std::string_view handlerName);

// An exception of the C++ library as a failure of our own: its number by the
// kind of exception (std::bad_alloc 7, std::out_of_range 9, std::length_error
// 14, overflow and range errors 6, invalid arguments 5, stream and file-system
// errors 52, other system errors 57, anything else 51), at `location`.
RunError libraryFailure(const std::exception& exception, int location);

// The test harness's own errors derive from this as well as from a standard
// exception: they are not failures of the program, so no handler and no error
// report may take them, and the test fails loudly.
struct HarnessError {
  virtual ~HarnessError() = default;
};

// Runs one step of the main flow (start-up's steps, a pass of the main loop).
// An exception of the C++ library that escapes it becomes a RunError located
// at the step; RunError, ProgramEnd and harness errors pass through unchanged.
// (The dispatcher does the same for a command handler, located at the
// handler.)
//   runStep([] { DATALOAD(); });
template <class Step>
void runStep(Step&& step, std::source_location where = std::source_location::current()) {
  try {
    std::forward<Step>(step)();
  } catch (const RunError&) {
    throw;
  } catch (const HarnessError&) {
    throw;
  } catch (const std::exception& exception) {
    throw libraryFailure(exception, locationOf(where));
  }
}

// Thrown from any wait once the main window has been closed, and by
// `endProgram`. Caught only by main(), which then returns.
struct ProgramEnd {
  int exitCode = 0;
};

[[noreturn]] void endProgram(int exitCode = 0);

}  // namespace kl
