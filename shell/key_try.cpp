// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/key_try.h"

#include <cmath>

#include "morse/key_fields.h"
#include "morse/key_session.h"
#include "morse/settings.h"
#include "seams/clock.h"
#include "seams/key_input.h"
#include "shell/key_on.h"

namespace kl {
namespace {

KeyTryContext& contextOf(void* user) { return *static_cast<KeyTryContext*>(user); }

void valuesChanged(const std::vector<int>& values, void* user) {
  const KeyTryContext& context = contextOf(user);
  startKeyTry(keySettingsOfAnswer(context.opened, *context.request, values));
}

void sendingKey(platform::SendingKey key, bool down, std::int64_t atUs, void*) {
  keySessionSendingKey(key, down, atUs);
}

platform::KeyTryView view(void*) { return keyTryView(); }
void clear(void*) { clearKeySession(); }
void closed(void*) { stopKeySession(); }

}  // namespace

void startKeyTry(const KeySettings& key) { startKeySession(key, settings.language, settings.toneNote); }

platform::KeyTry keyTryArea(KeyTryContext& context) {
  platform::KeyTry area;
  area.valuesChanged = &valuesChanged;
  area.sendingKey = &sendingKey;
  area.view = &view;
  area.clear = &clear;
  area.closed = &closed;
  area.user = &context;
  return area;
}

platform::KeyTryView keyTryView() {
  updateKeySession(platform::monotonicUs());
  const KeyDecoder& decoder = keySessionDecoder();
  platform::KeyTryView shown;
  shown.decoded = decoder.text();
  shown.openPattern = decoder.openPattern();
  const double lpm = decoder.lettersPerMinute();
  if (lpm > 0) shown.speed = keySpeedText(static_cast<int>(std::lround(lpm)));
  shown.status = keySessionStatus();
  // Learning a paddle's note: the last one the MIDI input heard, to be set
  // as the dit or the dah note above.
  if (const std::optional<int> note = platform::lastMidiNote(); note && shown.status.empty())
    shown.status = "MIDI note " + std::to_string(*note) + " heard last: set it as the dit or dah note to key with it.";
  shown.refreshAtUs = keySessionRefreshAtUs();
  return shown;
}

}  // namespace kl
