// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/cwcode.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "platform/clock.h"
#include "runtime/runtime.h"

namespace kl {

namespace {

// Waits (the window alive) until the count of notes left reads 0, or until
// `leave` holds (false then). The audio thread wakes us when the queue
// drains; the moment the last mark is heard is a deadline on the audio
// clock; a key wakes us too. Nothing polls.
bool waitUntilSounded(const std::function<bool()>& leave) {
  constexpr std::int64_t kMovedUs = 1000;  // the heard moment moved this far: plan afresh [us]
  constexpr std::int64_t kStalledRecheckMs = 10;  // the device holds the clock: look again this soon [ms]
  for (;;) {
    const std::optional<std::int64_t> heardAtUs = lastMarkHeardAtUs();
    std::optional<std::int64_t> deadlineMs;
    // A moment already past but not yet heard: the device has stalled (or
    // has not started), and the clock will move on when it does.
    if (heardAtUs) {
      const std::int64_t dueMs = (*heardAtUs + 999) / 1000, nowMs = platform::monotonicMs();
      deadlineMs = dueMs > nowMs ? dueMs : nowMs + kStalledRecheckMs;
    }
    bool sounded = false, left = false;
    // A wake-up that moves the heard moment (the output's clock first known,
    // or restarted) ends the wait too, and the deadline is worked out afresh.
    waitUntil(
        [&] {
          left = leave && leave();
          if (left) return true;
          sounded = CountVoiceNotes(1) == 0;
          if (sounded) return true;
          const std::optional<std::int64_t> now = lastMarkHeardAtUs();
          return now.has_value() != heardAtUs.has_value() ||
                 (now && std::llabs(*now - *heardAtUs) > kMovedUs);
        },
        deadlineMs);
    if (left) return false;
    if (sounded) return true;
  }
}

}  // namespace

void CWCODE() { CWCODE({}); }

bool CWCODE(const std::function<bool()>& leave) {
  for (const VoiceNote& note :
       spacedNotesOf(settings.currentChar, settings.language, settings.toneNote, settings.tempo, playConditions()))
    QueueVoiceNote(note);
  StartSound();
  if (!waitUntilSounded(leave)) {
    silenceAtOnce();
    return false;
  }
  StopSound();
  // While the PAUSE menu is open, a play stops after this character.
  if (soundOpen()) holdWhileMenuOpen();
  return true;
}

void showWhenHeard(std::function<void()> show) {
  showWhenDue(lastMarkHeardAtUs().value_or(platform::monotonicUs()), std::move(show));
}

}  // namespace kl
