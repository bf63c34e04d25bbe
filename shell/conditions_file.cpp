// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/conditions_file.h"

#include "platform/files.h"
#include "runtime/failure.h"
#include "runtime/text.h"

namespace kl {
namespace {

constexpr std::size_t kMostBytesRead = 64 * 1024;  // a file of a dozen short lines; more is not ours

// The line as a box can show it: printable ASCII, the rest as "?".
std::string shownLine(const std::string& line) {
  std::string shown;
  for (unsigned char c : line) shown += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return shown;
}

}  // namespace

Conditions readConditionsFile(std::string* note) {
  const platform::FileRead file = platform::readFileStart(conditionsFileName, kMostBytesRead);
  if (file.error == errFileNotFound) return {};
  if (file.error) {
    if (note) *note = std::string(conditionsFileName) + " could not be read (" + cp932FromUtf8(file.message) +
                      "): the conditions start from their defaults.";
    return {};
  }
  const ConditionsRead read = parseConditions(file.bytes);
  if (!read.unusable.empty() && note)
    *note = std::string(conditionsFileName) + ": \"" + shownLine(read.unusable) +
            "\" could not be used; that value starts from its default.";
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
