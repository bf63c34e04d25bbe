// Bringing the platform up and down: the window system and the audio output.
#pragma once

namespace kl::platform {

// Initialises the window system. Call once, first thing in main().
void startPlatform(int& argc, char** argv);
// Releases what startPlatform took (the audio output, the windows).
void stopPlatform();

}  // namespace kl::platform
