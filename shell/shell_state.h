// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's program-wide state: the texts of its boxes, and where start-up
// stands (the error report's rules depend on it).
#pragma once

#include <string>

namespace kl {

struct ShellState {
  std::string productTitle;  // " KEYLARK for Windows ": first part of the QUIT and about boxes
  std::string aboutText;     // the version and two line breaks (CR), after the about box's title
  std::string quitText;      // the thank-you of the QUIT box, lines broken by CR
  bool openingSettingsFile = false;  // start-up is reading the settings file
  bool windowShown = false;          // start-up has shown the main window
  bool reporting = false;            // the error report waits for its key
};

extern ShellState shell;

void resetShellState();

// Start-up step 3: the box texts (CP932).
void setShellTexts();

}  // namespace kl
