// Sounding one character.
#pragma once

namespace kl {

// Sounds settings.currentChar: queues its notes on voice 1, starts the
// device, waits (the window alive) until they have been heard, stops it.
// It returns when the character's last mark has ended at the speaker, or, if
// the output's latency makes that later, when the next character must be
// queued to follow on the very sample; the silence after the character stays
// queued, so the next one keeps its three-unit gap. lastMarkHeardAtUs()
// (sound_service.h) then tells when the character was heard. Returns at once
// for a character without a row or while the device is closed. Never opens,
// closes or changes the tempo.
void CWCODE();

}  // namespace kl
