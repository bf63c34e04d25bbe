// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/pileup_sending.h"

#include "morse/conditions.h"
#include "morse/settings.h"
#include "morse/sound_service.h"

namespace kl {

// Keys a text one character at a time, each spaced by the play conditions in force at the call,
// then queues all of its notes before the sound is started once.
std::vector<VoiceNote> notesOfTransmission(const std::string& text, int tempo) {
  std::vector<VoiceNote> notes;
  for (char c : text)
    for (const VoiceNote& note : spacedNotesOf(std::string(1, c), 1, settings.toneNote, tempo, playConditions()))
      notes.push_back(note);
  return notes;
}

void sendOwn(const std::string& text, int tempo) {
  for (const VoiceNote& note : notesOfTransmission(text, tempo)) QueueVoiceNote(note);
  StartSound();
}

}  // namespace kl
