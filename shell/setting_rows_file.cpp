// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/setting_rows_file.h"

#include "morse/conditions.h"
#include "morse/key_settings.h"
#include "runtime/failure.h"
#include "runtime/text.h"

namespace kl {
namespace {

constexpr std::size_t kMostBytesRead = 64 * 1024;  // a file of a dozen short lines; more is not ours
constexpr std::size_t kMostShownBytes = 60;         // of a line in a note, as parseSettings keeps it

// The line as a box can show it: printable ASCII, the rest as "?".
std::string shownLine(const std::string& line) {
  std::string shown;
  for (unsigned char c : line) shown += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return shown;
}

}  // namespace

template <class S>
S readSettingRowsFile(std::span<const SettingField<S>> rows, SettingsFileName file, std::string* note) {
  return settingsOfRowsFile(rows, file, platform::readFileStart(file.name, kMostBytesRead), note);
}

template <class S>
S settingsOfRowsFile(std::span<const SettingField<S>> rows, SettingsFileName file, const platform::FileRead& read,
                     std::string* note) {
  if (read.error == errFileNotFound) return {};
  if (read.error) {
    if (note)
      *note = std::string(file.name) + " could not be read (" + cp932FromUtf8(read.message) + "): " + file.whose +
              " start from their defaults.";
    return {};
  }
  // A file longer than we read ends inside a line or at one's end: the line
  // the limit cut ("qrn_rate=60" read as "qrn_rate=6") would read as another
  // value, so it is left out with the rest.
  std::string bytes = read.bytes;
  std::string cutLine;
  if (read.truncated) {
    const std::size_t lineEnd = bytes.rfind('\n');
    const std::size_t cutAt = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    cutLine = bytes.substr(cutAt, kMostShownBytes);
    bytes.resize(cutAt);
  }
  const SettingsRead<S> parsed = parseSettings(rows, bytes);
  std::string said;
  if (read.truncated)
    said = std::string(file.name) + " is longer than " + std::to_string(kMostBytesRead / 1024) +
           " KiB and was read only that far: " +
           (cutLine.empty() ? std::string("the rest is ignored.")
                            : "the line cut there (\"" + shownLine(cutLine) + "\") and the rest are ignored.");
  if (!parsed.unusable.empty())
    said += (said.empty() ? "" : "\r") + std::string(file.name) + ": \"" + shownLine(parsed.unusable) +
            "\" could not be used; that value starts from its default.";
  if (!said.empty() && note) *note = said;
  return parsed.settings;
}

bool replaceSettingRowsFile(const char* name, const std::string& text, std::string* reason) {
  std::string tempPath, message;
  if (platform::createFileBeside(name, text, &tempPath, &message) != 0 ||
      platform::replaceFile(tempPath, name, &message) != 0) {
    if (reason) *reason = cp932FromUtf8(message);
    return false;
  }
  return true;
}

template Conditions readSettingRowsFile(std::span<const SettingField<Conditions>>, SettingsFileName, std::string*);
template Conditions settingsOfRowsFile(std::span<const SettingField<Conditions>>, SettingsFileName,
                                       const platform::FileRead&, std::string*);
template KeySettings readSettingRowsFile(std::span<const SettingField<KeySettings>>, SettingsFileName, std::string*);
template KeySettings settingsOfRowsFile(std::span<const SettingField<KeySettings>>, SettingsFileName,
                                        const platform::FileRead&, std::string*);

}  // namespace kl
