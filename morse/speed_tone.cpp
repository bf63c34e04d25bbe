#include "morse/speed_tone.h"

#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/speed_units.h"
#include "runtime/basic.h"

namespace kl {

using platform::Control;

namespace {

constexpr std::int16_t kSlowestArrowTempo = 32;    // 23 letters per minute
constexpr std::int16_t kFastestArrowTempo = 254;   // 181 letters per minute

void setAccent() { SetVoiceAccent(1, settings.tempo, 255, 1, 200); }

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

void BUTTON5_ON(platform::WindowId) {
  if (settings.tempo >= kFastestArrowTempo) return;
  ++settings.tempo;
  SPEED();
}

void BUTTON6_ON(platform::WindowId) {
  if (settings.tempo <= kSlowestArrowTempo) return;
  --settings.tempo;
  SPEED();
}

void BUTTON7_ON(platform::WindowId) {
  if (settings.toneNote >= highestToneNote) return;
  ++settings.toneNote;
  TONE();
}

void BUTTON8_ON(platform::WindowId) {
  if (settings.toneNote <= lowestToneNote) return;
  --settings.toneNote;
  TONE();
}

}  // namespace kl
