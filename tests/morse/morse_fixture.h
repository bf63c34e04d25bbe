// SPDX-License-Identifier: GPL-3.0-or-later
// A clean core on the fake platform, with every sound-service call recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/voice_note.h"
#include "platform/fake/fake_platform.h"
#include "runtime/runtime.h"
#include "shell/reset_for_tests.h"

namespace kl::test {

class MorseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    setSoundObserver([this](const SoundCall& call) { calls.push_back(call); });
  }
  void TearDown() override { setSoundObserver({}); }

  // The notes queued since the last clear.
  std::vector<VoiceNote> queuedNotes() const {
    std::vector<VoiceNote> notes;
    for (const SoundCall& call : calls)
      if (call.kind == SoundCall::Note)
        notes.push_back({static_cast<std::int16_t>(call.voice), static_cast<std::int16_t>(call.value),
                         static_cast<std::int16_t>(call.length), static_cast<std::int16_t>(call.dots)});
    return notes;
  }

  // The calls by kind, one letter each: O open, A accent, N note, S start,
  // C count, P stop, X close.
  // One letter a call; the counts of one wait (asked until 0) as one C.
  std::string callTrace() const {
    std::string trace;
    for (const SoundCall& call : calls) {
      const char letter = "OANSCPX"[call.kind];
      if (letter != 'C' || trace.empty() || trace.back() != 'C') trace += letter;
    }
    return trace;
  }

  std::vector<SoundCall> calls;
};

// Units that a list of notes lasts: a note of length L lasts 30 / L units.
inline double unitsOf(const std::vector<VoiceNote>& notes) {
  double units = 0;
  for (const VoiceNote& note : notes) units += 30.0 / note.length;
  return units;
}

}  // namespace kl::test
