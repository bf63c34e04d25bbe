// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing the platform up and down: the window system and the audio output.
#pragma once

namespace kl::platform {

// Initialises the window system. Call once, first thing in main().
void startPlatform(int& argc, char** argv);
// Releases what startPlatform took (the audio output, the windows).
void stopPlatform();

// For tests: the window layer back to its state before the main window was
// built (no windows, empty queues, the end of the program not asked for, the
// kana lock off, clicks taken); the fake platform also its clock, script,
// files and audio.
void resetPlatformForTests();

}  // namespace kl::platform
