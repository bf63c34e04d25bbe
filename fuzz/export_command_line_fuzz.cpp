// SPDX-License-Identifier: GPL-3.0-or-later
// keylark-export's command line fed any arguments (the bytes split at each
// NUL): it gives a request, or the help (exit 0) or a refusal (exit 2),
// never anything else; a request holds only values in the ranges its
// options name, and the same arguments give the same answer again.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/command_line.h"
#include "export/export_error.h"
#include "morse/synth.h"
#include "fuzz/check.h"  // last: its check() is a macro

namespace {

constexpr std::size_t kMostArguments = 64;

bool within(int value, int lowest, int highest) { return value >= lowest && value <= highest; }

void checkRequest(const kl::exporter::ExportRequest& r) {
  using namespace kl;
  check(!r.output.empty());
  check(r.input.empty() || r.sentencesFile.empty());
  check(r.lpm >= 22.5 && r.lpm <= 181.78);
  check(r.tempo == tempoForSpeed(r.lpm) && within(r.tempo, 32, 254));
  check(within(r.sampleRate, exporter::kLowestRate, exporter::kHighestRate));
  check(within(r.toneNote, exporter::kLowestNote, exporter::kHighestNote) && r.toneNote <= highestNote(r.sampleRate));
  check(r.language == 1 || r.language == 2);

  const Conditions& c = r.conditions;
  check(c.effectiveLpm == 0 || (c.effectiveLpm >= kLowestEffectiveLpm && c.effectiveLpm < r.lpm));
  check(within(c.wordSpaceUnits, 0, kMostWordSpaceUnits));
  check(within(c.riseMs, kLowestRiseMs, kHighestRiseMs));
  check(within(c.snrDb, kLowestSnrDb, kHighestSnrDb));
  check(c.filterHz == 250 || c.filterHz == 500 || c.filterHz == 2400);
  check(c.qsbDepthDb == 0 || within(c.qsbDepthDb, 1, kMostQsbDepthDb));
  check(within(c.qsbPeriodS, kLowestQsbPeriodS, kHighestQsbPeriodS));
  check(within(c.qrmStations, 0, kMostQrmStations));
  check(within(c.qrnPerMinute, 0, kMostQrnPerMinute));
  check(within(c.qrnStrengthDb, kLowestQrnStrengthDb, kHighestQrnStrengthDb));

  const exporter::GroupsRequest& g = r.groups;
  check(within(g.lettersRatio, 0, 10) && within(g.numbersRatio, 0, 10) && within(g.symbolsRatio, 0, 10));
  check(g.spacing >= 0 && g.spacing <= 10);
  check(g.minutes >= 0 && g.minutes <= 1440);
  check(g.cram.size() <= 20);
  check(g.on || (g.cram.empty() && g.minutes == 0 && g.answers.empty()));
  check(!g.on || (r.input.empty() && r.sentencesFile.empty()));
}

bool sameRequest(const kl::exporter::ExportRequest& a, const kl::exporter::ExportRequest& b) {
  return a.input == b.input && a.sentencesFile == b.sentencesFile && a.output == b.output && a.lpm == b.lpm &&
         a.tempo == b.tempo && a.toneNote == b.toneNote && a.language == b.language && a.signals == b.signals &&
         a.sampleRate == b.sampleRate && a.seedGiven == b.seedGiven && a.conditions == b.conditions &&
         a.groups.on == b.groups.on && a.groups.cram == b.groups.cram && a.groups.minutes == b.groups.minutes &&
         a.groups.seed == b.groups.seed && a.groups.answers == b.groups.answers;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The help and the refusals are written to the streams; the sanitizers'
  // reports still reach standard error.
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments{"keylark-export"};
  for (std::size_t at = 0; at <= bytes.size() && arguments.size() <= kMostArguments;) {
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    arguments.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());

  int exitCode = -1;
  const std::optional<kl::exporter::ExportRequest> request =
      kl::exporter::parseCommandLine(static_cast<int>(argv.size()), argv.data(), exitCode);
  if (!request) {
    check(exitCode == 0 || exitCode == kl::exporter::exitBadCommand);
    return 0;
  }
  checkRequest(*request);
  int again = -1;
  const std::optional<kl::exporter::ExportRequest> second =
      kl::exporter::parseCommandLine(static_cast<int>(argv.size()), argv.data(), again);
  check(second && sameRequest(*request, *second));
  return 0;
}
