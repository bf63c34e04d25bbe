// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings_file.h"

#include <cmath>
#include <limits>

#include "morse/speed_units.h"
#include "runtime/basic.h"
#include "seams/files.h"
#include "runtime/text.h"

namespace kl {
namespace {

// Far more than two numbers need; a larger file is read only this far.
constexpr std::size_t kMostBytesRead = 64 * 1024;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One value as text, from `pos` on: leading blanks skipped, then up to the
// next comma or line end, which is passed over (CR LF as one). Empty at the
// end of the bytes.
std::string nextValueText(std::string_view bytes, std::size_t& pos) {
  while (pos < bytes.size() && isBlank(bytes[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < bytes.size() && bytes[pos] != ',' && bytes[pos] != '\r' && bytes[pos] != '\n') ++pos;
  std::string text(bytes.substr(start, pos - start));
  if (pos < bytes.size()) {
    if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ++pos;
    ++pos;
  }
  return text;
}

// The text's leading number in 16 bits, or 0 when it does not fit. The range
// is checked before the number is rounded, so that no number of any length
// (a file may hold 25 digits) is ever converted to an integer it cannot fit.
std::int16_t storedValue(const std::string& text) {
  const double value = leadingNumber(text);
  if (!(value > std::numeric_limits<std::int16_t>::min() - 0.5 && value < std::numeric_limits<std::int16_t>::max() + 0.5))
    return 0;
  return static_cast<std::int16_t>(roundHalfAway(value));
}

}  // namespace

StoredSettings parseSettings(std::string_view bytes) {
  std::size_t pos = 0;
  StoredSettings stored;
  stored.tempo = storedValue(nextValueText(bytes, pos));
  stored.toneNote = storedValue(nextValueText(bytes, pos));
  if (stored.toneNote > highestToneNote) stored.toneNote = 0;
  return stored;
}

std::string settingsText(std::int16_t tempo, std::int16_t toneNote) {
  return numberText(tempo) + " \r\n" + numberText(toneNote) + " \r\n";
}

StoredSettings readSettingsFile() {
  const platform::FileRead file = platform::readFileStart(settingsFileName, kMostBytesRead);
  if (file.error) return {};
  return parseSettings(file.bytes);
}

bool writeSettingsFile(std::int16_t tempo, std::int16_t toneNote, std::string* reason) {
  std::string tempPath, message;
  if (platform::createFileBeside(settingsFileName, settingsText(tempo, toneNote), &tempPath, &message) != 0 ||
      platform::replaceFile(tempPath, settingsFileName, &message) != 0) {
    if (reason) *reason = cp932FromUtf8(message);
    return false;
  }
  return true;
}

}  // namespace kl
