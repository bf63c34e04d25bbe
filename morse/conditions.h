// SPDX-License-Identifier: GPL-3.0-or-later
// How the code sounds beyond speed and tone: practice "as on the air".
// Spacing (effective speed, extra word space), the edge of the marks, and the
// band: noise, the receiver's filter, fading, other stations and static.
// Every field at its default is "off": the sound is exactly the clean tone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "morse/voice_note.h"

namespace kl {

struct Conditions {
  int effectiveLpm = 0;     // [letters/min] overall speed, 5 up to the character speed; 0 off (the character speed)
  int wordSpaceUnits = 0;   // [units of the character speed] added to every word space, 0..20
  int riseMs = 5;           // [ms] rise and fall time of a mark's edge, 1..10; 5 is the plain tone's
  bool noise = false;       // band noise on, at snrDb
  int snrDb = 10;           // [dB] tone key-down power over the noise in 500 Hz around the tone, -10..+30
  int filterHz = 2400;      // [Hz] the receiver's bandwidth: 250, 500 or 2400
  int qsbDepthDb = 0;       // [dB] fading depth, 0 off, up to 30
  int qsbPeriodS = 10;      // [s] typical time from one fade to the next, 2..60
  int qrmStations = 0;      // other stations on the band, 0..3
  int qrnPerMinute = 0;     // [1/min] static crashes, 0 off, up to 60
  int qrnStrengthDb = 6;    // [dB] a crash's peak over the tone's key-down peak, -10..+20
  bool headCopy = false;    // show the text after the play instead of as heard

  bool operator==(const Conditions&) const = default;
};

// Ranges, which the settings' rows (morse/condition_fields.h) give the
// dialog, the file and the command line.
constexpr int kLowestEffectiveLpm = 5;
constexpr int kMostWordSpaceUnits = 20;
constexpr int kLowestRiseMs = 1, kHighestRiseMs = 10;
constexpr int kLowestSnrDb = -10, kHighestSnrDb = 30;
constexpr int kFilterWidthsHz[] = {250, 500, 2400};
constexpr int kMostQsbDepthDb = 30;
constexpr int kLowestQsbPeriodS = 2, kHighestQsbPeriodS = 60;
constexpr int kMostQrmStations = 3;
constexpr int kMostQrnPerMinute = 60;
constexpr int kLowestQrnStrengthDb = -10, kHighestQrnStrengthDb = 20;

// True when anything is heard on the band besides the wanted tone (noise,
// fading, other stations or static): the synthesizer then mixes the band.
bool bandOn(const Conditions& conditions);

// True when the gaps differ from the plain code's (effective speed or extra
// word space).
bool spacingOn(const Conditions& conditions, int tempo);

// The Farnsworth gap unit as a multiple of the character speed's unit: the
// time of a PARIS word at `effectiveLpm` less its 31 units of characters,
// spread over its 19 units of gaps (3 per character gap, 7 per word gap).
// 1 when the effective speed is off or not below the character speed.
double farnsworthGapRatio(int tempo, int effectiveLpm);

// The notes of one character as `conditions` space them: the rest that ends
// a character and the rests of a word space are lengthened (extraUnits) to
// the Farnsworth gaps, and a word space by the extra word space. Nothing
// changes with the spacing off.
std::vector<VoiceNote> spacedNotesOf(const std::string& cp932Char, int language, int toneNote, int tempo,
                                     const Conditions& conditions);

// --- the settings file "cond.ini" ---------------------------------------------------
// Readable text, one "key=value" line each, in the working folder beside
// para.ini:
//   effective_lpm=off      word_space=0     rise_ms=5
//   snr=off                filter=2400      qsb_depth=0     qsb_period=10
//   qrm=0                  qrn_rate=0       qrn_strength=6  show_text=as heard
inline constexpr const char* conditionsFileName = "cond.ini";

struct ConditionsRead {
  Conditions conditions;
  std::string unusable;  // the first line whose value could not be used ("" none); it reads as its default
};
// The conditions of the file's bytes. A missing key keeps its default; an
// unknown key is ignored; a value out of range or not a number reads as
// that key's default and is reported in `unusable`.
ConditionsRead parseConditions(const std::string& bytes);
std::string conditionsText(const Conditions& conditions);

}  // namespace kl

namespace kl {
// The conditions in force for the window's plays (start-up reads them from
// the settings file; the CONDITIONS dialog sets them).
extern Conditions conditions;
}  // namespace kl
