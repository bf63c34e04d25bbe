// Sounding one character.
#pragma once

namespace kl {

// Sounds settings.currentChar: queues its notes on voice 1, starts the
// device, waits (the window alive) until they have been heard, stops it.
// Returns at once for a character without a row or while the device is
// closed. Never opens, closes or changes the tempo.
void CWCODE();

}  // namespace kl
