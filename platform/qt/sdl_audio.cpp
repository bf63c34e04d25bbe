// Placeholder audio output until the synthesizer lands: nothing is started.
#include "platform/audio_output.h"

namespace kl::platform {

AudioFormat startAudioOutput(AudioFill, void*) { return {48000, 240, 240, true}; }
void stopAudioOutput() {}
void audioBeep() {}

}  // namespace kl::platform
