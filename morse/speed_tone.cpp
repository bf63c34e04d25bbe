// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/speed_tone.h"

#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/speed_units.h"
#include "runtime/basic.h"

namespace kl {

using platform::Control;

namespace {

void setAccent() { SetVoiceAccent(1, settings.tempo, 255, 1, 200); }

// One click of an arrow: `value` one step (+1 or -1) towards `limit`, which
// it never passes (a click at the limit does nothing), then shown and handed
// to the sound device by `apply`.
void arrowStep(std::int16_t& value, int step, int limit, void (*apply)()) {
  if (step > 0 ? value >= limit : value <= limit) return;
  value = static_cast<std::int16_t>(value + step);
  apply();
}

}  // namespace

void SPEED() {
  if (settings.tempo == 0) settings.tempo = defaultTempo;
  settings.speedLpm = speedForTempo(settings.tempo);
  platform::setText(Control::Speed, " " + numberText(settings.speedLpm));
  setAccent();
}

void TONE() {
  if (settings.toneNote == 0) settings.toneNote = defaultToneNote;
  settings.toneHz = shownHzForNote(settings.toneNote);
  platform::setText(Control::Tone, " " + numberText(settings.toneHz));
  setAccent();
}

void BUTTON3_ON(platform::WindowId) {
  const double typed = leadingNumber(platform::getText(Control::Speed));
  if (typedSpeedAccepted(typed)) {
    settings.tempo = tempoForSpeed(typed);
  } else {
    platform::beep();
    platform::beep();
  }
  SPEED();
}

void BUTTON4_ON(platform::WindowId) {
  settings.toneNote = defaultToneNote;
  TONE();
}

void BUTTON5_ON(platform::WindowId) { arrowStep(settings.tempo, +1, fastestTempo, SPEED); }
void BUTTON6_ON(platform::WindowId) { arrowStep(settings.tempo, -1, slowestTempo, SPEED); }
void BUTTON7_ON(platform::WindowId) { arrowStep(settings.toneNote, +1, highestToneNote, TONE); }
void BUTTON8_ON(platform::WindowId) { arrowStep(settings.toneNote, -1, lowestToneNote, TONE); }

}  // namespace kl
