// SPDX-License-Identifier: GPL-3.0-or-later
// A failure of an export, with the message the user reads.
#pragma once

#include <stdexcept>
#include <string>

namespace kl::exporter {

// Exit codes of keylark-export.
enum ExitCode : int {
  exitDone = 0,
  exitFailed = 1,      // the input could not be read or the output not written
  exitBadCommand = 2,  // the command line is wrong: unknown option, value out of range
};

struct ExportError : std::runtime_error {
  int exitCode;
  explicit ExportError(const std::string& message, int exitCode_ = exitFailed)
      : std::runtime_error(message), exitCode(exitCode_) {}
};

}  // namespace kl::exporter
