// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a text document: the print dialog, then lines of text in one font.
#pragma once

#include <string>
#include <vector>

namespace kl::platform {

struct PrintJob {
  std::string documentName;   // "CWTEXT_dat"
  std::string fontFace;       // CP932, mapped to an installed face
  double fontPoints = 11;
  std::vector<std::string> lines;  // CP932; a line that overruns the page continues on the next
};

// Failed: the printer failed. FileFailed: printing to a file (PDF) could not
// write the file, a matter of the disk and not of a printer.
enum class PrintResult { Printed, Cancelled, Failed, FileFailed };

// Shows the print dialog (no selection, no collate box; the PDF file printer
// stays) and prints the pages and the number of copies chosen there; lines
// beyond the page end continue on further pages. Cancelled also when none of
// the chosen pages is in the document. A PDF file is replaced only once the
// new one is written whole, as replaceFile (seams/files.h) replaces: a
// link is followed, a pipe, a device, a socket or a folder is left alone
// (FileFailed with the reason). `failure` receives the reason (UTF-8) on Failed
// and FileFailed; `failedFile` the file's name (native bytes) on FileFailed.
// On Qt, KEYLARK_PRINT_TO_PDF=/path/file.pdf skips the dialog and prints to
// that file (for unattended runs and tests).
PrintResult printDocument(const PrintJob& job, std::string* failure = nullptr, std::string* failedFile = nullptr);

}  // namespace kl::platform
