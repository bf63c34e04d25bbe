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

enum class PrintResult { Printed, Cancelled, Failed };

// Shows the print dialog (no selection, no collate box; the PDF file printer
// stays) and prints the pages and the number of copies chosen there; lines
// beyond the page end continue on further pages. Cancelled also when none of
// the chosen pages is in the document. A PDF file is replaced only once the
// new one is written whole. `failure` receives the printer's reason (UTF-8)
// on Failed.
// On Qt, KEYLARK_PRINT_TO_PDF=/path/file.pdf skips the dialog and prints to
// that file (for unattended runs and tests).
PrintResult printDocument(const PrintJob& job, std::string* failure = nullptr);

}  // namespace kl::platform
