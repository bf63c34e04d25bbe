// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/help_about.h"

#include "seams/dialogs.h"
#include "runtime/failure.h"
#include "seams/files.h"
#include "runtime/runtime.h"
#include "shell/layout.h"
#include "shell/shell_state.h"

namespace kl {
namespace {

using platform::WindowId;

// A help document of our own is some 10 kB; a file larger than this is shown
// only this far (whole lines), so that no file can exhaust the program.
constexpr std::size_t kMostHelpBytes = 4 * 1024 * 1024;

}  // namespace

std::vector<std::string> helpLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun and not yet ended
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      continue;
    }
    open = true;
    if (c != '\0') line.push_back(c);
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}

void HLP_ON(platform::WindowId) {
  if (platform::windowExists(WindowId::Form2)) {
    platform::closeWindow(WindowId::Form2);
    return;
  }
  platform::createAndShowWindow(form2Layout());
  // Shown first: a missing document leaves an empty help window (the error
  // report resumes a missing file).
  const platform::FileRead document = platform::readFileStart(helpDocumentName, kMostHelpBytes);
  if (document.error) fail(document.error, std::string(helpDocumentName) + ": " + document.message);
  std::string_view bytes = document.bytes;
  if (document.truncated) bytes = bytes.substr(0, bytes.find_last_of("\r\n") + 1);
  for (const std::string& line : helpLines(bytes)) platform::printLine(WindowId::Form2, line);
}

void BUTTON10_ON(platform::WindowId) { platform::closeWindow(WindowId::Form2); }

void CW_ON(platform::WindowId) {
  platform::messageBox(WindowId::MainForm, "information", shell.productTitle + " ENGLISH Version" + shell.aboutText, 0,
                       4);
}

}  // namespace kl
