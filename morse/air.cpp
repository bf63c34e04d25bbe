// SPDX-License-Identifier: GPL-3.0-or-later
// The air for the pileup: the program thread's side of the callers. Each
// transmission is keyed here, into marks on the output's frame count, and
// handed to the band (band_callers.h) under the synthesizer's lock; the
// fill mixes them with the band.
#include "morse/air.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "morse/band_callers.h"
#include "morse/live_sound.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "seams/audio_output.h"

namespace kl {
namespace {

static_assert(kBandCallers == kMostCallers);

constexpr double kMostOffsetHz = 400;     // [Hz] a caller's pitch from the tone, either way
constexpr double kWordGapUnits = 7;       // between two transmissions of one caller [units]
constexpr double kLpmSecondsPerUnit = 6;  // a unit lasts 6 / (letters per minute) seconds
constexpr int kSlowestLpm = 5, kFastestLpm = 400;  // [letters/min] a caller's speed is held within
constexpr std::uint64_t kVoiceSeedMix = 0xD1B54A32D192ED03ull;  // the voices' draws apart from the fists'

struct Air {
  bool open = false;
  BandRandom fists;   // every transmission's keying
  BandRandom voices;  // every caller's voice (its phase, fading)
  bool set[kMostCallers] = {};
  CallerSetting settings[kMostCallers];
  AirObserver observer;
};

Air& air() {
  static Air a;
  return a;
}

void tell(AirCall::Kind kind, int slot = -1, const CallerSetting& setting = {}, const std::string& text = {},
          double delayS = 0) {
  if (air().observer) air().observer({kind, slot, setting, text, delayS});
}

bool validSlot(int slot) { return slot >= 0 && slot < kMostCallers; }

double amplitudeOf(const CallerSetting& setting, double referenceLevel) {
  return referenceLevel * std::pow(10.0, setting.levelDb / 20);
}

// The headroom the band keeps for the callers: six at the tone's level, or
// the callers on the air together when they are louder, so that the gain
// stays put as callers come and go.
double reserveFor(const Air& a, double referenceLevel) {
  const double one = referenceLevel * referenceLevel / 2;
  double power = 0;
  for (int k = 0; k < kMostCallers; ++k)
    if (a.set[k]) power += std::pow(amplitudeOf(a.settings[k], referenceLevel), 2) / 2;
  return std::max(kMostCallers * one, power);
}

// The band mixed for the air (under the lock): started when it is off or
// fading out, its gain gliding from where it stands.
void keepBandOn(Synth& s, std::uint64_t seed) {
  Band& band = s.band;
  band.callers.open = true;
  band.callers.edgeFrames = s.rampFrames;
  if (band.on && band.levelTarget > 0) return;
  const double heardGain = band.on ? 1 - band.level * (1 - band.gain) : 1;
  const double toneHz = s.cyclesPerFrame > 0 ? s.cyclesPerFrame * s.sampleRate : noteHz(33);
  bandStart(band, playConditions(), s.sampleRate, toneHz, band.referenceLevel, s.rampFrames, seed);
  band.gain = heardGain;
}

void setReserve(Synth& s) {
  s.band.callers.reservePower = reserveFor(air(), s.band.referenceLevel);
  bandReserveChanged(s.band);
}

}  // namespace

void airOpen(std::uint64_t seed) {
  Air& a = air();
  a.open = true;
  a.fists.state = seed;
  a.voices.state = seed ^ kVoiceSeedMix;
  std::fill(std::begin(a.set), std::end(a.set), false);
  Synth& s = liveSynth();
  {
    std::lock_guard<AudioMutex> hold(s.mutex);
    keepBandOn(s, nextRandom(a.voices));
    setReserve(s);
  }
  platform::wakeAudioOutput();
  tell(AirCall::Open);
}

void airClose() {
  Air& a = air();
  if (a.open) {
    Synth& s = liveSynth();
    std::lock_guard<AudioMutex> hold(s.mutex);
    BandCallers& callers = s.band.callers;
    for (int k = 0; k < kMostCallers; ++k) {
      callerHush(callers, k, static_cast<double>(s.nextFrame));
      callers.callers[k].leaving = true;
    }
    callers.open = false;
    callers.reservePower = 0;
    bandReserveChanged(s.band);
    // A band mixed only for the air goes with it.
    if (!soundOpen() || !bandOn(s.band.conditions)) bandStop(s.band);
  }
  a.open = false;
  std::fill(std::begin(a.set), std::end(a.set), false);
  tell(AirCall::Close);
}

bool airIsOpen() { return air().open; }

void airSetCaller(int slot, const CallerSetting& setting) {
  tell(AirCall::SetCaller, slot, setting);
  Air& a = air();
  if (!a.open || !validSlot(slot)) return;
  Synth& s = liveSynth();
  Conditions conditions;
  int rate = 0;
  double toneHz = 0, reference = 0;
  {
    std::lock_guard<AudioMutex> hold(s.mutex);
    keepBandOn(s, nextRandom(a.voices));
    conditions = s.band.conditions;
    rate = s.band.sampleRate;
    toneHz = s.band.toneHz;
    reference = s.band.referenceLevel;
  }
  if (rate <= 0) return;
  const double offsetHz = std::clamp(setting.offsetHz, -kMostOffsetHz, kMostOffsetHz);
  StationVoice voice;
  voiceStart(voice, {toneHz + offsetHz, amplitudeOf(setting, reference), setting.chirpHz, setting.driftHzPerMinute},
             conditions, rate, a.voices);
  a.set[slot] = true;
  a.settings[slot] = setting;
  std::lock_guard<AudioMutex> hold(s.mutex);
  const double next = static_cast<double>(s.nextFrame);
  callerHush(s.band.callers, slot, next);
  callerSetVoice(s.band.callers, slot, voice, offsetHz, next);
  setReserve(s);
}

void airRemoveCaller(int slot) {
  tell(AirCall::RemoveCaller, slot);
  Air& a = air();
  if (!a.open || !validSlot(slot)) return;
  a.set[slot] = false;
  Synth& s = liveSynth();
  std::lock_guard<AudioMutex> hold(s.mutex);
  callerHush(s.band.callers, slot, static_cast<double>(s.nextFrame));
  s.band.callers.callers[slot].leaving = true;
  setReserve(s);
}

std::optional<std::int64_t> airSend(int slot, const std::string& text, double delayS) {
  tell(AirCall::Send, slot, {}, text, delayS);
  Air& a = air();
  if (!a.open || !validSlot(slot) || !a.set[slot]) return std::nullopt;
  const CallerSetting& setting = a.settings[slot];
  Synth& s = liveSynth();
  int rate = 0;
  {
    std::lock_guard<AudioMutex> hold(s.mutex);
    rate = s.band.sampleRate;
  }
  if (rate <= 0) return std::nullopt;

  // Keyed from frame 0 here, with no lock held; placed on the output below.
  StationFist fist;
  fist.unitFrames = kLpmSecondsPerUnit / std::clamp(setting.speedLpm, kSlowestLpm, kFastestLpm) * rate;
  fist.dahUnits = setting.dahUnits;
  fist.jitterUnits = setting.jitterUnits;
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  std::vector<StationMark> marks;
  keyStationText(upper, fist, 0, a.fists, marks);
  const double waiting = waitingNoteFrames();

  double lastEnd = -1;
  {
    std::lock_guard<AudioMutex> hold(s.mutex);
    BandCallers& callers = s.band.callers;
    BandCaller& caller = callers.callers[slot];
    // From the end of what the sound service has queued (the notes waiting
    // for StartSound follow it), or from the next fill on an idle output.
    const double next = static_cast<double>(s.nextFrame);
    const double idleStart = next + s.leadInFrames;
    double from = std::max(s.queueEnd, idleStart);
    if (waiting > 0) from += waiting;
    else if (s.queueEnd < idleStart) from = idleStart;
    double start = from + delayS * rate;
    start = std::max({start, callerFreeFrom(callers, slot, kWordGapUnits * fist.unitFrames), next + s.rampFrames / 2});
    // Its pitch follows the tone, but only between marks.
    const double hz = s.band.toneHz + caller.offsetHz;
    if (caller.voiceWaits) caller.nextVoice.setting.hz = hz;
    else if (!callerKeyedAfter(callers, slot, next)) caller.voice.setting.hz = hz;
    if (!marks.empty()) {
      const double shift = start - marks.front().start;
      for (StationMark& mark : marks) mark.start += shift, mark.end += shift;
      callerAppend(callers, slot, marks.data(), static_cast<int>(marks.size()));
    }
    lastEnd = caller.lastEnd >= 0 ? caller.lastEnd : start;
  }
  platform::wakeAudioOutput();
  return heardThroughFilterAtUs(lastEnd);
}

bool airSending(int slot) {
  if (!air().open || !validSlot(slot)) return false;
  const double speaker = speakerFrameNow();
  Synth& s = liveSynth();
  std::lock_guard<AudioMutex> hold(s.mutex);
  return callerKeyedAfter(s.band.callers, slot, speaker >= 0 ? speaker : static_cast<double>(s.nextFrame));
}

void airHush(int slot) {
  tell(AirCall::Hush, slot);
  if (!air().open || !validSlot(slot)) return;
  Synth& s = liveSynth();
  std::lock_guard<AudioMutex> hold(s.mutex);
  callerHush(s.band.callers, slot, static_cast<double>(s.nextFrame));
}

void setAirObserver(AirObserver o) { air().observer = std::move(o); }

void resetAir() { air() = Air{}; }

}  // namespace kl
