#include "platform/posix/sound_device.h"

#include <alsa/asoundlib.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <cerrno>

namespace kl::platform::posix {
namespace {

bool openPulse(SoundDevice& device, int sampleRate, int fillFrames, int targetLatencyFrames, std::string& why) {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(sampleRate), 1};
  // The server keeps about targetLatencyFrames queued and asks for more a
  // fill at a time: deep enough to ride out a busy machine, shallow enough
  // for the display to follow the ear.
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(targetLatencyFrames * sizeof(float));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(fillFrames * sizeof(float));
  attr.fragsize = static_cast<std::uint32_t>(-1);
  int error = 0;
  pa_simple* stream =
      pa_simple_new(nullptr, "KEYLARK", PA_STREAM_PLAYBACK, nullptr, "Morse", &spec, nullptr, &attr, &error);
  if (!stream) {
    why = std::string("PulseAudio: ") + pa_strerror(error);
    return false;
  }
  device = {SoundDevice::Pulse, stream, sampleRate, "PulseAudio"};
  return true;
}

bool openAlsa(SoundDevice& device, int sampleRate, int targetLatencyFrames, std::string& why) {
  snd_pcm_t* pcm = nullptr;
  int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
  if (error == 0) {
    const auto latencyUs = static_cast<unsigned>(std::int64_t{targetLatencyFrames} * 1000000 / sampleRate);
    error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               static_cast<unsigned>(sampleRate), 1, latencyUs);
    if (error < 0) snd_pcm_close(pcm);
  }
  if (error < 0) {
    why = std::string("ALSA: ") + snd_strerror(error);
    return false;
  }
  device = {SoundDevice::Alsa, pcm, sampleRate, "ALSA"};
  return true;
}

}  // namespace

bool openSoundDevice(SoundDevice& device, int sampleRate, int fillFrames, int targetLatencyFrames, std::string& why) {
  std::string pulseWhy, alsaWhy;
  if (openPulse(device, sampleRate, fillFrames, targetLatencyFrames, pulseWhy)) return true;
  if (openAlsa(device, sampleRate, targetLatencyFrames, alsaWhy)) return true;
  why = pulseWhy + "; " + alsaWhy;
  return false;
}

bool writeSoundDevice(SoundDevice& device, const float* samples, int frames, std::string& why) {
  if (device.kind == SoundDevice::Pulse) {
    int error = 0;
    if (pa_simple_write(static_cast<pa_simple*>(device.handle), samples, frames * sizeof(float), &error) < 0) {
      why = std::string("PulseAudio: ") + pa_strerror(error);
      return false;
    }
    return true;
  }
  if (device.kind == SoundDevice::Alsa) {
    auto* pcm = static_cast<snd_pcm_t*>(device.handle);
    while (frames > 0) {
      snd_pcm_sframes_t done = snd_pcm_writei(pcm, samples, static_cast<snd_pcm_uframes_t>(frames));
      if (done < 0) done = snd_pcm_recover(pcm, static_cast<int>(done), 1);  // an underrun: go on
      if (done < 0) {
        why = std::string("ALSA: ") + snd_strerror(static_cast<int>(done));
        return false;
      }
      samples += done;
      frames -= static_cast<int>(done);
    }
    return true;
  }
  why = "no device";
  return false;
}

std::int64_t soundDeviceDelayUs(SoundDevice& device) {
  if (device.kind == SoundDevice::Pulse) {
    int error = 0;
    const pa_usec_t latency = pa_simple_get_latency(static_cast<pa_simple*>(device.handle), &error);
    return latency == static_cast<pa_usec_t>(-1) ? -1 : static_cast<std::int64_t>(latency);
  }
  if (device.kind == SoundDevice::Alsa) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(static_cast<snd_pcm_t*>(device.handle), &delay) < 0) return -1;
    return std::int64_t{delay} * 1000000 / device.sampleRate;
  }
  return -1;
}

void closeSoundDevice(SoundDevice& device) {
  if (device.kind == SoundDevice::Pulse) pa_simple_free(static_cast<pa_simple*>(device.handle));
  if (device.kind == SoundDevice::Alsa) {
    snd_pcm_drop(static_cast<snd_pcm_t*>(device.handle));
    snd_pcm_close(static_cast<snd_pcm_t*>(device.handle));
  }
  device = {};
}

}  // namespace kl::platform::posix
