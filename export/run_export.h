// SPDX-License-Identifier: GPL-3.0-or-later
// One export: read the input, sound it, write the audio file, report.
#pragma once

#include "export/command_line.h"

namespace kl::exporter {

// Returns the exit code; prints the summary on standard output. Throws
// ExportError, having left no output file behind.
int runExport(const ExportRequest& request);

}  // namespace kl::exporter
