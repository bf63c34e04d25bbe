// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse/cwcode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "seams/clock.h"
#include "seams/window.h"
#include "runtime/runtime.h"

namespace kl {

namespace {

// How a wait for one character ended.
enum class WaitEnd { sounded, left, interrupted, menuOpened };

// Waits (the window alive) until the count of notes left reads 0, or until
// `leave` or `interrupt` holds, or (with `watchMenu`) the PAUSE menu opens.
// The audio thread wakes us when the queue drains; the moment the last mark
// is heard is a deadline on the audio clock; a key, or the menu, wakes us
// too. Nothing polls.
WaitEnd waitUntilSounded(const std::function<bool()>& leave, const std::function<bool()>& interrupt,
                         bool watchMenu) {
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
    std::optional<WaitEnd> end;
    // A wake-up that moves the heard moment (the output's clock first known,
    // or restarted) ends the wait too, and the deadline is worked out afresh.
    waitUntil(
        [&] {
          if (leave && leave()) end = WaitEnd::left;
          else if (interrupt && interrupt()) end = WaitEnd::interrupted;
          else if (CountVoiceNotes(1) == 0) end = WaitEnd::sounded;
          else if (watchMenu && platform::menuHoldsProgram()) end = WaitEnd::menuOpened;
          if (end) return true;
          const std::optional<std::int64_t> now = lastMarkHeardAtUs();
          return now.has_value() != heardAtUs.has_value() ||
                 (now && std::llabs(*now - *heardAtUs) > kMovedUs);
        },
        deadlineMs);
    if (end) return *end;
  }
}

void queueCurrentChar() {
  for (const VoiceNote& note :
       spacedNotesOf(settings.currentChar, settings.language, settings.toneNote, settings.tempo, playConditions()))
    QueueVoiceNote(note);
  StartSound();
}

// After the wait: the rest of the character stays queued (its silence too).
Sounding finished() {
  StopSound();
  // While the PAUSE menu is open, a play stops after this character.
  if (soundOpen()) holdWhileMenuOpen();
  return Sounding::sounded;
}

}  // namespace

void CWCODE() { CWCODE({}); }

bool CWCODE(const std::function<bool()>& leave) {
  for (;;) {
    queueCurrentChar();
    const std::uint64_t start = lastStart();
    WaitEnd end = waitUntilSounded(leave, {}, true);
    // The PAUSE menu opened while the character was still to come: no
    // character starts while it is open, so it is taken back, and queued
    // again once the menu has closed. Taken by the output already, it
    // sounds to its end.
    if (end == WaitEnd::menuOpened) {
      if (start != 0 && withdrawStarts(start)) {
        holdWhileMenuOpen();
        continue;
      }
      end = waitUntilSounded(leave, {}, false);
    }
    if (end == WaitEnd::left) {
      silenceAtOnce();
      return false;
    }
    return finished() == Sounding::sounded;
  }
}

Sounding CWCODE(const std::function<bool()>& leave, const std::function<bool()>& interrupt) {
  queueCurrentChar();
  switch (waitUntilSounded(leave, interrupt, false)) {
    case WaitEnd::left:
      silenceAtOnce();
      return Sounding::left;
    case WaitEnd::interrupted:
      return Sounding::interrupted;
    default:
      return finished();
  }
}

bool finishCWCODE(const std::function<bool()>& leave) {
  if (waitUntilSounded(leave, {}, false) == WaitEnd::left) {
    silenceAtOnce();
    return false;
  }
  return finished() == Sounding::sounded;
}

bool waitUntilHeard(const std::function<bool()>& leave) {
  const std::optional<std::int64_t> heardUs = lastMarkHeardAtUs();
  if (!heardUs) return true;
  if (leave && waitUntil(leave, (*heardUs + 999) / 1000)) {
    silenceAtOnce();
    return false;
  }
  if (!leave) waitUntil([] { return false; }, (*heardUs + 999) / 1000);
  return true;
}

bool pauseAfterSounded(int steps, const std::function<bool()>& leave) {
  const std::optional<std::int64_t> heardUs = queueHeardAtUs();
  const platform::AudioFormat format = soundFormat();
  std::int64_t deadlineMs = platform::monotonicMs() + std::int64_t{steps} * 10;
  if (heardUs && format.sampleRate > 0) {
    const std::int64_t handedOverUs = *heardUs - std::int64_t{format.latencyFrames} * 1000000 / format.sampleRate;
    deadlineMs = std::max(handedOverUs / 1000 + std::int64_t{steps} * 10, platform::monotonicMs());
  }
  return !waitUntil(leave ? leave : [] { return false; }, deadlineMs);
}

std::uint64_t showWhenHeard(std::function<void()> show) {
  return showWhenDue(lastMarkHeardAtUs().value_or(platform::monotonicUs()), std::move(show));
}

}  // namespace kl
