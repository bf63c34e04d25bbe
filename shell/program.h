// The program's frame: start-up, the main flow, and its end.
#pragma once

namespace kl {

// Runs the program; returns its exit code once it has ended.
int programMain(int argc, char** argv);

// Start-up: builds the main window, binds every handler and shows the window.
void startUp();

// The main flow after start-up: waits for one command after another.
[[noreturn]] void mainFlow();

// Binds every subsystem's handlers into the dispatcher's table.
void bindAllHandlers();

}  // namespace kl
