// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/drill_speed.h"

#include "lessons/main_loop.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/speed_units.h"

namespace kl {
namespace {

// The drill's speed and code while it sounds, the user's back after.
class DrillSpeed {
 public:
  DrillSpeed(int speedLpm, int language) : tempo_(settings.tempo), language_(settings.language) {
    // The speed box's own tempo when it is the drill's speed, so that it is heard exactly.
    if (speedForTempo(settings.tempo) != speedLpm) settings.tempo = tempoForSpeed(speedLpm);
    settings.language = static_cast<std::int16_t>(language);
    active = this;
  }
  ~DrillSpeed() {
    active = nullptr;
    settings.tempo = tempo_;
    settings.language = language_;
  }
  DrillSpeed(const DrillSpeed&) = delete;
  DrillSpeed& operator=(const DrillSpeed&) = delete;

  static inline const DrillSpeed* active = nullptr;
  std::int16_t keptTempo() const { return tempo_; }

 private:
  std::int16_t tempo_, language_;
};

}  // namespace

bool soundAtDrillSpeed(const std::string& text, int speedLpm, int language, const Conditions& played, bool (*stop)()) {
  const DrillSpeed speed(speedLpm, language);
  setPlayConditions(played);
  OpenSound();
  SetVoiceAccent(1, settings.tempo, 255, 1, 200);
  bool heard = !stop();
  for (std::size_t i = 0; heard && i < text.size(); ++i) {
    settings.currentChar = std::string(1, text[i]);
    heard = CWCODE(stop);
  }
  if (heard) heard = waitUntilHeard(stop);
  CloseSound();
  clearPlayConditions();
  return heard;
}

std::optional<std::int16_t> tempoKeptByDrill() {
  if (!DrillSpeed::active) return std::nullopt;
  return DrillSpeed::active->keptTempo();
}

}  // namespace kl
