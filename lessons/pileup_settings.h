// SPDX-License-Identifier: GPL-3.0-or-later
// PILEUP's settings: the learner's own call, how many stations call at once,
// the run's length, the learner's speed, the exchange and its cut numbers.
// Asked in a form at the start of each run and kept, the call too, in
// "pileup.ini" beside cond.ini (one key=value line each, replaced whole; a
// value that cannot be used starts from its default).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lessons/contest_exchange.h"
#include "seams/dialogs.h"

namespace kl {

inline constexpr const char* pileupFileName = "pileup.ini";

constexpr int kFewestCallers = 1;
constexpr int kDefaultCallers = 3;
constexpr int kShortestRunMinutes = 1;
constexpr int kLongestRunMinutes = 30;
constexpr int kDefaultRunMinutes = 5;
constexpr std::size_t kLongestOwnCall = 12;  // characters of a call with a portable prefix and suffix

// The cut numbers offered, as the form's choices.
enum class CutChoice { None = 0, Usual = 1, WithA = 2 };
CutNumbers cutNumbersOf(CutChoice choice);

struct PileupSettings {
  std::string ownCall;              // capitals, digits and "/"; "" the language's default
  int callers = kDefaultCallers;    // the most stations calling at once, 1 to kMostCallers
  int minutes = kDefaultRunMinutes; // [min] the run's length
  int speedLpm = 100;               // [letters/min] the learner's own sending; not kept (the speed box's)
  ExchangeKind kind = ExchangeKind::RstSerial;  // one of the language's
  CutChoice cut = CutChoice::Usual;
  bool underConditions = true;      // the callers under MENU, OPTION, CONDITIONS
};

// A plausible call of the language's for a learner who has given none.
std::string defaultOwnCall(int language);
// `typed` as a call: a to z folded, blanks at the ends dropped; empty when it
// is no call (3 to kLongestOwnCall letters, digits and "/", a letter and a digit among them).
std::string ownCallOf(const std::string& typed);

// The file's bytes read as settings for `language` (speed aside); what cannot
// be used keeps its default. `note` gets the first line that could not be used.
PileupSettings parsePileupSettings(const std::string& bytes, int language, std::string* note = nullptr);
std::string pileupSettingsText(const PileupSettings& settings);
// Read from pileupFileName (a missing file or one that cannot be read gives
// the defaults); written whole, false with the reason (CP932) when it cannot be.
PileupSettings readPileupSettings(int language, std::string* note = nullptr);
bool writePileupSettings(const PileupSettings& settings, std::string* reason);

// The form of the run's settings from `current`, and its answer read back
// (each value within its range; the call is not a form field: asked after it).
platform::FormRequest pileupSettingsRequest(const PileupSettings& current, int language);
PileupSettings pileupSettingsOfAnswer(const std::vector<int>& values, const PileupSettings& current, int language);

}  // namespace kl
