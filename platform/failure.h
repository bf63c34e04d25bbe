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

// Thrown from any wait once the main window has been closed, and by
// `endProgram`. Caught only by main(), which then returns.
struct ProgramEnd {
  int exitCode = 0;
};

[[noreturn]] void endProgram(int exitCode = 0);

}  // namespace kl
