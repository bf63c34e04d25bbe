// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/qso_sounding.h"

#include "lessons/drill_speed.h"
#include "lessons/typed_key.h"
#include "morse/conditions.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/speed_units.h"
#include "seams/window.h"

namespace kl {
namespace {

// Esc leaves; any other key is dropped.
bool escAmongKeys() {
  // Sounds a QSO through soundAtDrillSpeed, under conditions put together for that one call, with
  // a key check that empties the queue until it meets Esc.
  while (const std::optional<std::uint8_t> key = platform::takeKey())
    if (*key == keyEsc) return true;
  return false;
}

Conditions playedUnder(const QsoCopySettings& chosen) {
  Conditions played = chosen.underConditions ? conditions : Conditions{};
  // Set in both cases, so the form's effective speed replaces that of CONDITIONS, and 0 turns it
  // off.
  played.effectiveLpm = chosen.effectiveLpm;
  return played;
}

}  // namespace

bool soundQso(const std::string& text, int language, const QsoCopySettings& chosen) {
  return soundAtDrillSpeed(text, chosen.speedLpm, language, playedUnder(chosen), escAmongKeys);
}

}  // namespace kl
