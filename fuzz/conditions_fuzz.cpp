// SPDX-License-Identifier: GPL-3.0-or-later
// cond.ini's reader fed any bytes, whole or cut by the read limit (the
// input's first byte tells which): every field it gives is in its range,
// the line the limit cut is never used, the note shows only printable text,
// and the text written for what was read reads back as the same conditions
// (the same text again).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "morse/conditions.h"
#include "morse/speed_units.h"
#include "morse/synth.h"
#include "shell/conditions_file.h"
#include "fuzz/check.h"  // last: its check() is a macro

namespace {

bool inRange(int value, int lowest, int highest) { return value >= lowest && value <= highest; }

bool everyFieldInRange(const kl::Conditions& c) {
  using namespace kl;
  return (c.effectiveLpm == 0 || inRange(c.effectiveLpm, kLowestEffectiveLpm, fastestLpm)) &&
         inRange(c.wordSpaceUnits, 0, kMostWordSpaceUnits) && inRange(c.riseMs, kLowestRiseMs, kHighestRiseMs) &&
         inRange(c.snrDb, kLowestSnrDb, kHighestSnrDb) &&
         std::find(std::begin(kFilterWidthsHz), std::end(kFilterWidthsHz), c.filterHz) != std::end(kFilterWidthsHz) &&
         inRange(c.qsbDepthDb, 0, kMostQsbDepthDb) && inRange(c.qsbPeriodS, kLowestQsbPeriodS, kHighestQsbPeriodS) &&
         inRange(c.qrmStations, 0, kMostQrmStations) && inRange(c.qrnPerMinute, 0, kMostQrnPerMinute) &&
         inRange(c.qrnStrengthDb, kLowestQrnStrengthDb, kHighestQrnStrengthDb);
}

// A note goes into a box: printable ASCII and the box's line break only.
bool shownWhole(const std::string& note) {
  return std::all_of(note.begin(), note.end(),
                     [](unsigned char c) { return c == '\r' || (c >= 0x20 && c < 0x7F); });
}

}  // namespace

// The reader never sounds a note, so the synthesizer's tempo rule, which the
// conditions' spacing code calls, is not linked in.
namespace kl {
int effectiveTempo(int) { std::abort(); }
}  // namespace kl

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  kl::platform::FileRead file;
  file.truncated = (data[0] & 1) != 0;
  file.bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string note;
  const kl::Conditions read = kl::conditionsOfFile(file, &note);
  check(everyFieldInRange(read));
  check(shownWhole(note));
  check(!note.empty() || (!file.truncated && kl::parseConditions(file.bytes).unusable.empty()));

  // Of a cut file, what the limit left of its last line changes nothing.
  if (file.truncated) {
    const std::size_t lineEnd = file.bytes.rfind('\n');
    kl::platform::FileRead whole;
    whole.bytes = file.bytes.substr(0, lineEnd == std::string::npos ? 0 : lineEnd + 1);
    check(kl::conditionsOfFile(whole, nullptr) == read);
  }

  // The text keeps every field that sounds: with the noise off it says
  // "snr=off", so a ratio read before ("snr=12" then "snr=off") is not kept.
  const kl::ConditionsRead again = kl::parseConditions(kl::conditionsText(read));
  kl::Conditions expected = read;
  if (!read.noise) expected.snrDb = again.conditions.snrDb;
  check(again.conditions == expected);
  check(again.unusable.empty());
  check(kl::conditionsText(again.conditions) == kl::conditionsText(read));
  return 0;
}
