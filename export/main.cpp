// SPDX-License-Identifier: GPL-3.0-or-later
// keylark-export: renders text as Morse code into an audio file.
#include <iostream>

#include "export/command_line.h"
#include "export/export_error.h"
#include "export/run_export.h"

int main(int argc, char** argv) {
  using namespace kl::exporter;
  int exitCode = exitDone;
  const std::optional<ExportRequest> request = parseCommandLine(argc, argv, exitCode);
  if (!request) return exitCode;
  try {
    return runExport(*request);
  } catch (const ExportError& error) {
    std::cerr << "keylark-export: " << error.what() << "\n";
    return error.exitCode;
  } catch (const std::exception& error) {
    std::cerr << "keylark-export: " << error.what() << "\n";
    return exitFailed;
  }
}
