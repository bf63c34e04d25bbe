// SPDX-License-Identifier: GPL-3.0-or-later
// One PILEUP run, worked from the keyboard until its time is up or Esc:
// F1 the learner's CQ; a call (or a part of one with "?") and Enter sends it
// with the learner's exchange; the exchange copied (a line with a blank) and
// Enter sends TU and logs the QSO; F5 (or F6, "*") asks AGN?.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lessons/pileup_log.h"
#include "lessons/pileup_settings.h"

namespace kl {

// The bytes the window types for the pileup's function keys while a run goes
// (platform::setRunKeys); F6 types "*".
constexpr unsigned char keyF1 = 0x11;  // CQ
constexpr unsigned char keyF5 = 0x15;  // AGN?

struct PileupRunOutcome {
  std::vector<LoggedQso> log;            // in the order logged
  std::vector<WorkedStation> stations;   // every station that called, and what it really sent
  std::vector<std::string> notWorked;    // still calling at the end, never logged
  int ranSeconds = 0;                    // [s]
  bool ended = false;                    // Esc ended it before its time
};

// True while a run goes: the REPEAT button asks AGN? then (types "*").
bool pileupRunGoes();

// The learner's exchange, as keyed with `cut`, for their QSO number `serial`.
std::string ownExchange(ExchangeKind kind, int serial, const CutNumbers& cut);

// Works one run of `settings` in `language`, the stations drawn from `seed`,
// into `outcome`. When the window is closed meanwhile (ProgramEnd passes
// through), `outcome` holds the run so far, so that its log can be kept.
void pileupRun(const PileupSettings& settings, int language, std::uint64_t seed, PileupRunOutcome& outcome);

}  // namespace kl
