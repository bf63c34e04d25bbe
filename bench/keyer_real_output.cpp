// SPDX-License-Identifier: GPL-3.0-or-later
// How exact the keyer's elements are at the speaker: a squeeze held on the
// paddles through the sidetone and its real output, into a private
// PulseAudio null sink, recorded with parec. Every element's key-down and
// key-up (half amplitude on the recording) is compared with where the
// element's lengths put it, counted from the first key-down.
//
//   keylark_bench_keyer [seconds] [load]   (default 20 s a speed; "load": every core but one busy)
//
// KEYLARK_BENCH_EACH=1 prints every element's errors; KEYLARK_BENCH_DUMP=PREFIX
// keeps each recording as PREFIX<letters/min>, raw 48 kHz mono floats.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/live_audio.h"
#include "morse/keyer.h"
#include "morse/sidetone.h"
#include "morse/synth.h"
#include "runtime/runtime.h"
#include "seams/app.h"
#include "seams/clock.h"
#include "seams/key_input.h"

namespace {

constexpr int kToneNote = 33;

struct Errors {
  std::size_t elements = 0;     // the elements measured before any break
  std::size_t recorded = 0;     // the marks on the recording
  std::size_t brokenAt = 0;     // the first element more than 1 ms out (a dropout), or `recorded`
  double worstMs = 0, medianMs = 0;  // key-downs and key-ups alike, from ideal [ms]
  double firstMs = 0;           // the first key-down from where the others put it [ms]
};

// One held squeeze at `lettersPerMinute` for `seconds`, recorded: every
// key instant against where the elements' lengths put it, from the second
// key-down. The first is the stream starting again from idle (the output
// writes nothing while the key is up), whose first piece the server may
// place a little apart: it is said on its own. An instant more than a
// millisecond out is no keying error but a break in the sound (samples the
// server or the recording lost or added): it is said, and the elements
// after it are not compared.
bool measureSqueeze(int lettersPerMinute, double seconds, Errors& errors, std::string& why) {
  kl::live::PrivateServer server;
  kl::live::Recorder recording;
  if (!kl::live::startRecordedServer(server, recording, why)) return false;
  kl::SidetoneSetup setup;
  setup.keyer = kl::KeyerKind::IambicB;
  setup.lettersPerMinute = lettersPerMinute;
  setup.toneNote = kToneNote;
  kl::startSidetone(setup);
  kl::waitUntil([] { return false; }, kl::platform::monotonicMs() + 500);  // the stream open
  const auto edge = [](kl::platform::KeyContact c, bool down) {
    kl::platform::handKeyEdge({c, down, kl::platform::monotonicUs(), kl::platform::KeySource::Serial});
  };
  edge(kl::platform::KeyContact::Dit, true);
  edge(kl::platform::KeyContact::Dah, true);
  kl::waitUntil([] { return false; }, kl::platform::monotonicMs() + static_cast<std::int64_t>(seconds * 1000));
  edge(kl::platform::KeyContact::Dit, false);
  edge(kl::platform::KeyContact::Dah, false);
  kl::waitUntil([] { return false; }, kl::platform::monotonicMs() + 800);
  kl::stopSidetone();
  kl::live::stopRecording(recording);
  kl::live::removePrivateServer(server);

  const kl::live::Keying keying =
      kl::live::measureKeying(recording.samples, kl::noteHz(kToneNote), kl::live::kRecordRate);
  if (keying.down.size() < 3 || keying.down.size() != keying.up.size()) {
    why = "the recording holds " + std::to_string(keying.down.size()) + " key-downs and " +
          std::to_string(keying.up.size()) + " key-ups";
    return false;
  }
  const double unit = kl::keyerUnitFrames(lettersPerMinute, kl::live::kRecordRate);  // [recorded frames]
  if (const char* dump = std::getenv("KEYLARK_BENCH_DUMP")) {
    if (FILE* out = std::fopen((std::string(dump) + std::to_string(lettersPerMinute)).c_str(), "wb")) {
      std::fwrite(recording.samples.data(), sizeof(float), recording.samples.size(), out);
      std::fclose(out);
    }
  }
  std::vector<double> ms;
  double ideal = keying.down[1] - 2 * unit;  // the first element is a dit
  errors = Errors{};
  errors.firstMs = (keying.down[0] - ideal) * 1000 / kl::live::kRecordRate;
  errors.recorded = keying.down.size();
  errors.brokenAt = errors.recorded;
  for (std::size_t k = 0; k < keying.down.size(); ++k) {
    const double length = (k % 2 ? 3 : 1) * unit;  // dit, dah, dit, ...
    const double downMs = (keying.down[k] - ideal) * 1000 / kl::live::kRecordRate;
    const double upMs = (keying.up[k] - (ideal + length)) * 1000 / kl::live::kRecordRate;
    ideal += length + unit;
    if (k == 0) continue;
    if (std::getenv("KEYLARK_BENCH_EACH")) std::printf("  %3zu: down %+.4f ms, up %+.4f ms\n", k, downMs, upMs);
    if (std::fabs(downMs) > 1 || std::fabs(upMs) > 1) {
      errors.brokenAt = k;
      break;
    }
    ms.push_back(std::fabs(downMs));
    ms.push_back(std::fabs(upMs));
  }
  errors.elements = ms.size() / 2;
  std::sort(ms.begin(), ms.end());
  errors.worstMs = ms.back();
  errors.medianMs = ms[ms.size() / 2];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
  const bool loaded = argc > 2 && std::string(argv[2]) == "load";
  kl::platform::startPlatform(argc, argv);
  kl::live::Load load;
  if (loaded) load = kl::live::startLoad();
  int failures = 0;
  for (int lpm : {100, 181}) {
    Errors e;
    std::string why;
    if (!measureSqueeze(lpm, seconds, e, why)) {
      std::printf("%3d letters/min: no measurement: %s\n", lpm, why.c_str());
      ++failures;
      continue;
    }
    std::printf("%3d letters/min, squeeze held %.0f s%s: %zu elements after the first, every key-down and key-up "
                "from ideal: median %.4f ms, worst %.4f ms; the first key-down %+.4f ms",
                lpm, seconds, loaded ? ", every core but one busy" : "", e.elements, e.medianMs, e.worstMs, e.firstMs);
    if (e.brokenAt < e.recorded)
      std::printf("; the sound breaks at element %zu of %zu (more than 1 ms out)", e.brokenAt, e.recorded);
    std::printf("\n");
    if (e.worstMs > 0.1 || e.brokenAt < e.recorded) ++failures;
  }
  kl::live::stopLoad(load);
  kl::platform::stopPlatform();
  return failures == 0 ? 0 : 1;
}
