// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/qso_sounding.h"

#include "lessons/typed_key.h"
#include "morse/conditions.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/speed_units.h"
#include "seams/window.h"

namespace kl {
namespace {

// The speed and the code a QSO is sounded in, and the user's back however
// the sounding is left.
class QsoSounding {
 public:
  QsoSounding(int speedLpm, int language) : tempo_(settings.tempo), language_(settings.language) {
    // The speed box's own tempo when the form kept its speed, so that it is heard exactly.
    if (speedForTempo(settings.tempo) != speedLpm) settings.tempo = tempoForSpeed(speedLpm);
    settings.language = static_cast<std::int16_t>(language);
    active = this;
  }
  ~QsoSounding() {
    active = nullptr;
    settings.tempo = tempo_;
    settings.language = language_;
  }
  QsoSounding(const QsoSounding&) = delete;
  QsoSounding& operator=(const QsoSounding&) = delete;
  static inline const QsoSounding* active = nullptr;
  std::int16_t userTempo() const { return tempo_; }

 private:
  std::int16_t tempo_, language_;
};

// Esc leaves; any other key is dropped.
bool escAmongKeys() {
  while (const std::optional<std::uint8_t> key = platform::takeKey())
    if (*key == keyEsc) return true;
  return false;
}

Conditions playedUnder(const QsoCopySettings& chosen) {
  Conditions played = chosen.underConditions ? conditions : Conditions{};
  played.effectiveLpm = chosen.effectiveLpm;
  return played;
}

}  // namespace

bool soundQso(const std::string& text, int language, const QsoCopySettings& chosen) {
  const QsoSounding sounding(chosen.speedLpm, language);
  setPlayConditions(playedUnder(chosen));
  OpenSound();
  SetVoiceAccent(1, settings.tempo, 255, 1, 200);
  bool heard = !escAmongKeys();
  for (std::size_t i = 0; heard && i < text.size(); ++i) {
    settings.currentChar = std::string(1, text[i]);
    heard = CWCODE(escAmongKeys);
  }
  if (heard) heard = waitUntilHeard(escAmongKeys);
  CloseSound();
  clearPlayConditions();
  return heard;
}

std::optional<std::int16_t> tempoKeptByQsoCopy() {
  if (!QsoSounding::active) return std::nullopt;
  return QsoSounding::active->userTempo();
}

}  // namespace kl
