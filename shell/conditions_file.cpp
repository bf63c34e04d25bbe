// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/conditions_file.h"

#include "platform/files.h"
#include "runtime/failure.h"
#include "runtime/text.h"

namespace kl {
namespace {

constexpr std::size_t kMostBytesRead = 64 * 1024;  // a file of a dozen short lines; more is not ours
constexpr std::size_t kMostShownBytes = 60;         // of a line in a note, as parseConditions keeps it

// The line as a box can show it: printable ASCII, the rest as "?".
std::string shownLine(const std::string& line) {
  std::string shown;
  for (unsigned char c : line) shown += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return shown;
}

}  // namespace

Conditions readConditionsFile(std::string* note) {
  return conditionsOfFile(platform::readFileStart(conditionsFileName, kMostBytesRead), note);
}

Conditions conditionsOfFile(const platform::FileRead& file, std::string* note) {
  if (file.error == errFileNotFound) return {};
  if (file.error) {
    if (note) *note = std::string(conditionsFileName) + " could not be read (" + cp932FromUtf8(file.message) +
                      "): the conditions start from their defaults.";
    return {};
  }
  // A file longer than we read ends inside a line or at one's end: the line
  // the limit cut ("qrn_rate=60" read as "qrn_rate=6") would read as another
  // value, so it is left out with the rest.
  std::string bytes = file.bytes;
  std::string cutLine;
  if (file.truncated) {
    const std::size_t lineEnd = bytes.rfind('\n');
    const std::size_t cutAt = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    cutLine = bytes.substr(cutAt, kMostShownBytes);
    bytes.resize(cutAt);
  }
  const ConditionsRead read = parseConditions(bytes);
  std::string said;
  if (file.truncated)
    said = std::string(conditionsFileName) + " is longer than " + std::to_string(kMostBytesRead / 1024) +
           " KiB and was read only that far: " +
           (cutLine.empty() ? std::string("the rest is ignored.")
                            : "the line cut there (\"" + shownLine(cutLine) + "\") and the rest are ignored.");
  if (!read.unusable.empty())
    said += (said.empty() ? "" : "\r") + std::string(conditionsFileName) + ": \"" + shownLine(read.unusable) +
            "\" could not be used; that value starts from its default.";
  if (!said.empty() && note) *note = said;
  return read.conditions;
}

bool writeConditionsFile(const Conditions& conditions, std::string* reason) {
  std::string tempPath, message;
  if (platform::createFileBeside(conditionsFileName, conditionsText(conditions), &tempPath, &message) != 0 ||
      platform::replaceFile(tempPath, conditionsFileName, &message) != 0) {
    if (reason) *reason = cp932FromUtf8(message);
    return false;
  }
  return true;
}

}  // namespace kl
