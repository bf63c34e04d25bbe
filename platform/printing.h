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

// Shows the print dialog (no selection, no print-to-file box, no collate box)
// and prints. `failure` receives the printer's reason (UTF-8) on Failed.
PrintResult printDocument(const PrintJob& job, std::string* failure = nullptr);

}  // namespace kl::platform
