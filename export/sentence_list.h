// SPDX-License-Identifier: GPL-3.0-or-later
// The sentences of a sentence file, read as FILES > LOAD reads it, block
// after block: whatever the file's size, only its sentences are kept (at
// most maxSentences of each language).
#pragma once

#include <string>
#include <vector>

#include "export/text_input.h"

namespace kl::exporter {

struct SentenceList {
  std::vector<std::string> list;   // CP932, in file order
  Unconvertible unconvertible;     // a UTF-8 file's characters that CP932 lacks
  std::vector<std::string> notes;  // what the user should know about the reading
};

// Throws ExportError when the file cannot be read or a line is too long.
SentenceList sentencesOfFile(const std::string& path);

}  // namespace kl::exporter
