// SPDX-License-Identifier: GPL-3.0-or-later
// A drill's text sounded at the drill's own speed and in the code it is sent
// in (calls and exchanges in the international code, a QSO in its
// language's), the user's speed and edition back however the sounding ends.
// Meanwhile the speed box and QUIT keep the user's own speed (userTempo()).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "morse/conditions.h"

namespace kl {

// Sounds `text` (CP932, one byte a character) at `speedLpm` in `language`
// under `played` (the window's conditions, or Conditions{} for the plain
// code), and returns once its last mark has been heard; false when `stop`
// said so before or while it sounded (the sound is then silenced at once).
bool soundAtDrillSpeed(const std::string& text, int speedLpm, int language, const Conditions& played, bool (*stop)());

// While a drill sounds at its own speed, the user's own tempo; nothing otherwise.
std::optional<std::int16_t> tempoKeptByDrill();

}  // namespace kl
