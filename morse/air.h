// SPDX-License-Identifier: GPL-3.0-or-later
// The air for the pileup: up to kMostCallers stations that a lesson keys,
// each with its own pitch, speed, strength, voice and fist, mixed into the
// sound service's output with the band of the play's conditions (noise,
// fading, static, the receiver's filter) as other stations are. The
// learner's own sending is the sound service's queue (CWCODE / QueueVoiceNote);
// a caller's transmission is timed from that queue's end, as a station
// answers when the CQ has ended.
//
// Program thread only. Open after OpenSound, close before CloseSound.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kl {

constexpr int kMostCallers = 6;

struct CallerSetting {
  double offsetHz = 0;          // [Hz] from the learner's tone (through the filter there), within +-400
  int speedLpm = 100;           // [letters/min]
  double levelDb = 0;           // [dB] its key-down peak against the learner's tone's
  double chirpHz = 0;           // [Hz] pulled at each key-down; 0 none
  double driftHzPerMinute = 0;  // [Hz/min]; 0 none
  double jitterUnits = 0;       // 0 a keyer; a human fist about 0.05 to 0.2 [units]
  double dahUnits = 3;          // its dah [units]
};

// Opens the air (no caller on it yet), drawn from `seed`; the band is mixed
// while it is open even when the conditions add nothing to it.
void airOpen(std::uint64_t seed);
// Every caller goes quiet along its edge, and the air closes.
void airClose();
bool airIsOpen();

// Puts a caller of `setting` on slot `slot` (0 .. kMostCallers - 1), in place
// of the one there (which goes quiet at once along its edge).
void airSetCaller(int slot, const CallerSetting& setting);
// Takes the caller off the air at once, along its edge.
void airRemoveCaller(int slot);

// Caller `slot` keys `text` (ASCII; a blank a word gap), beginning `delayS`
// after the end of what is queued on the sound service now (at once, when
// nothing is). Returns when its last mark ends at the speaker
// [monotonicUs]; empty when the output cannot tell yet.
std::optional<std::int64_t> airSend(int slot, const std::string& text, double delayS);
// True while caller `slot` has something keyed not yet heard.
bool airSending(int slot);
// Drops what caller `slot` has still to key (a mark sounding ends along its edge).
void airHush(int slot);

// --- for tests ---------------------------------------------------------------
struct AirCall {
  enum Kind { Open, Close, SetCaller, RemoveCaller, Send, Hush } kind;
  int slot = -1;
  CallerSetting setting;  // SetCaller
  std::string text;       // Send
  double delayS = 0;      // Send
};
using AirObserver = std::function<void(const AirCall&)>;
// Every call above is handed to the observer; {} removes it.
void setAirObserver(AirObserver observer);
// Closed, no callers, no observer (for tests, with resetSoundService()).
void resetAir();

}  // namespace kl
