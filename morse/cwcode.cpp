#include "morse/cwcode.h"

#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "platform/runtime.h"

namespace kl {

void CWCODE() {
  for (const VoiceNote& note : notesOf(settings.currentChar, settings.language, settings.toneNote))
    SetVoiceNote(note.voice, note.value, note.length, note.dots);
  StartSound();
  // The audio thread wakes us the moment the queue drains; nothing polls.
  waitUntil([] { return CountVoiceNotes(1) == 0; });
  StopSound();
  // While the PAUSE menu is open, a play stops after this character.
  if (soundOpen()) holdWhileMenuOpen();
}

}  // namespace kl
