// SPDX-License-Identifier: GPL-3.0-or-later
// The program's frame: start-up, the main flow, and its end.
#pragma once

namespace kl {

// Runs the program; returns its exit code once it has ended.
int programMain(int argc, char** argv);

// Start-up: builds the main window, sets every setting,
// reads the settings file, shows the window and selects the first mode. Each
// step is one step of the main flow: a failure goes to the error report,
// which ends the program or resumes start-up at its next step. Once the
// window is shown, a waiting command runs between two steps.
void startUp();

// The main flow after start-up: waits for one command after another.
[[noreturn]] void mainFlow();

}  // namespace kl
