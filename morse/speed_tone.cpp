#include "morse/speed_tone.h"

#include <cmath>

#include "morse/settings.h"
#include "morse/sound_service.h"
#include "platform/basic.h"

namespace kl {
namespace {

constexpr std::int16_t kDefaultTempo = 140;   // 100 letters per minute
constexpr std::int16_t kDefaultTone = 33;     // 698 Hz
constexpr std::int16_t kSlowestArrowTempo = 32;
constexpr std::int16_t kFastestArrowTempo = 254;
constexpr double kLowestTypedSpeed = 22;      // typed speeds must lie strictly between these [letters/min]
constexpr double kHighestTypedSpeed = 182;
constexpr std::int16_t kLowestTone = 1;       // 110 Hz
constexpr std::int16_t kHighestTone = 80;     // 10548 Hz

void setAccent() { SetVoiceAccent(1, settings.tempo, 255, 1, 200); }

}  // namespace

void SPEED() {
  if (settings.tempo == 0) settings.tempo = kDefaultTempo;
  settings.speedLpm = toInt16(settings.tempo * 5.0 / 7.0);
  platform::setText("Edit1", " " + numberText(settings.speedLpm));
  setAccent();
}

void TONE() {
  if (settings.toneNote == 0) settings.toneNote = kDefaultTone;
  settings.toneHz = toInt16(std::floor(110.0 * std::exp2((settings.toneNote - 1) / 12.0)));
  platform::setText("Edit2", " " + numberText(settings.toneHz));
  setAccent();
}

void BUTTON3_ON(platform::WindowId) {
  const double typed = leadingNumber(platform::getText("Edit1"));
  if (typed > kLowestTypedSpeed && typed < kHighestTypedSpeed) {
    settings.tempo = toInt16(typed * 7.0 / 5.0);
  } else {
    platform::beep();
    platform::beep();
  }
  SPEED();
}

void BUTTON4_ON(platform::WindowId) {
  settings.toneNote = kDefaultTone;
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
  if (settings.toneNote >= kHighestTone) return;
  ++settings.toneNote;
  TONE();
}

void BUTTON8_ON(platform::WindowId) {
  if (settings.toneNote <= kLowestTone) return;
  --settings.toneNote;
  TONE();
}

}  // namespace kl
