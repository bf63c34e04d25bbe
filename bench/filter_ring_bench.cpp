// SPDX-License-Identifier: GPL-3.0-or-later
// The wanted signal through the receiver's filter, on the recording of the
// real output (the sound service, the audio output, a private PulseAudio
// null sink recorded by parec), against the analog Butterworth band-pass.
//
//   keylark_bench_filter_ring [runs=N]
//
// Each run plays "ET " 30 times at 150 letters/min under noise at +30 dB
// (the band is on), once with every condition off (no band) and once for
// each filter and edge: 250 and 500 Hz with 1 and 5 ms edges, 2400 Hz with
// 1 ms. On the recording:
// - the dahs (120 ms) give the key-down level A (their middle third);
// - the dits' envelopes (the peak of each half-cycle), aligned on where
//   they rise through A/2, are averaged in power, the noise's power (the
//   same envelope in the gaps) taken off: the overshoot, the strongest lobe
//   after the first null (the ring), as tests/morse/band_ring_test.cpp
//   measures them on renders, against the analog filter's response to the
//   same dit (worked out from the prototype's poles);
// - where each mark falls through A/2 against the moment the sound service
//   told it heard (lastMarkHeardAtUs after its CWCODE): the same with and
//   without the filter when the display keeps to the ear; and the delay of
//   that fall against the mark's own end (the moment told less the filter's
//   group delay), against the analog filter's;
// - the key clicks: the power spectrum of 1024-sample Hann windows centred
//   on every edge, at offsets from the tone, against the tone's power (a
//   window in the middle of the dahs) and the noise's (windows in the gaps).
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "bench/live_audio.h"
#include "morse/band.h"
#include "morse/conditions.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "runtime/runtime.h"
#include "seams/app.h"
#include "seams/clock.h"
#include "tests/morse/butterworth_reference.h"
#include "tests/morse/signal_analysis.h"

namespace {

using kl::test::EnvelopePoint;

constexpr double kToneHz = 698.4564628660078;  // note 33, the default tone
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = kl::live::kRecordRate;
constexpr int kTempo = 210;  // 150 letters/min: a unit of 40 ms
constexpr int kGroups = 30;
constexpr double kClickOffsetsHz[] = {-500, -300, 300, 500, 800, 1200, 2000, 3000};

struct Mark {
  double downFrame = 0, upFrame = 0;  // through half the coarse envelope's level [frames]
  std::int64_t toldUs = 0;            // lastMarkHeardAtUs after its character's CWCODE
  std::int64_t fallUs = 0;            // the fine envelope falling through A/2, played at [monotonicUs]
};

struct Run {
  std::vector<float> samples;
  std::vector<Mark> marks;
  double level = 0;        // A: the dahs' key-down level
  double delaySeconds = 0;  // the band's filter's group delay at the tone
  bool ok = false;
};

// The fine envelope of [from, to), as half-cycle peaks, frames absolute.
std::vector<EnvelopePoint> peaksIn(const std::vector<float>& x, std::size_t from, std::size_t to) {
  from = std::min(from, x.size());
  to = std::min(to, x.size());
  std::vector<EnvelopePoint> peaks = kl::test::halfCyclePeaks(std::vector<float>(x.begin() + from, x.begin() + to));
  for (EnvelopePoint& p : peaks) p.frame += static_cast<double>(from);
  return peaks;
}

// Where the fine envelope last falls through `level` before `to` [frames].
double lastFallThrough(const std::vector<EnvelopePoint>& e, double level) {
  double at = -1;
  for (std::size_t i = 1; i < e.size(); ++i)
    if (e[i - 1].value >= level && e[i].value < level)
      at = e[i - 1].frame + (e[i - 1].value - level) / (e[i - 1].value - e[i].value) * (e[i].frame - e[i - 1].frame);
  return at;
}

Run play(const kl::Conditions& conditions) {
  Run run;
  kl::live::PrivateServer server;
  kl::live::Recorder recorder;
  std::string why;
  if (!kl::live::startRecordedServer(server, recorder, why)) {
    std::printf("cannot measure: %s\n", why.c_str());
    return run;
  }
  kl::resetSoundService();
  kl::resetSettings();
  kl::setPlayConditions(conditions);
  kl::OpenSound();
  kl::SetVoiceAccent(1, kTempo, 255, 1, 200);
  std::vector<std::int64_t> told;
  std::string text;
  for (int g = 0; g < kGroups; ++g) text += "ET ";
  for (char c : text) {
    kl::settings.currentChar = std::string(1, c);
    kl::CWCODE();
    if (c != ' ') told.push_back(kl::lastMarkHeardAtUs().value_or(-1));
  }
  kl::Band band;
  kl::bandStart(band, conditions, kRate, kToneHz, 0.5, 48, 1);
  run.delaySeconds = kl::bandWantedDelaySeconds(band);
  const std::optional<std::int64_t> endUs = kl::queueHeardAtUs();
  kl::waitUntil([] { return false; }, (endUs ? *endUs / 1000 : kl::platform::monotonicMs()) + 300);
  const bool silent = kl::soundFormat().silent;
  kl::CloseSound();
  kl::clearPlayConditions();
  kl::platform::stopAudioOutput();
  kl::live::stopRecording(recorder);
  run.samples = recorder.samples;

  // The marks, on the coarse envelope; the dahs' level.
  const std::vector<double> coarse = kl::test::envelopeOf(run.samples, kToneHz, kRate);
  const double top = coarse.empty() ? 0 : *std::max_element(coarse.begin(), coarse.end());
  const kl::test::Crossings edges = kl::test::crossingsOf(coarse, top / 2);
  // Under strong noise the envelope crosses half its top for a few ms at a
  // time: runs closer than 15 ms are one, and a run under 20 ms no mark.
  std::vector<std::pair<double, double>> runs;
  for (std::size_t i = 0; i < edges.up.size() && i < edges.down.size(); ++i) {
    if (edges.down[i] <= edges.up[i]) continue;
    if (!runs.empty() && edges.up[i] - runs.back().second < 0.015 * kRate)
      runs.back().second = edges.down[i];
    else
      runs.emplace_back(edges.up[i], edges.down[i]);
  }
  std::vector<double> dahLevels;
  for (const auto& [down, up] : runs) {
    Mark m;
    m.downFrame = down;
    m.upFrame = up;
    if (m.upFrame - m.downFrame < 0.02 * kRate) continue;
    if (m.upFrame - m.downFrame > 0.09 * kRate) {
      const double third = (m.upFrame - m.downFrame) / 3;
      double sum = 0;
      int n = 0;
      for (auto k = static_cast<std::size_t>(m.downFrame + third); k < static_cast<std::size_t>(m.upFrame - third); ++k, ++n)
        sum += coarse[k];
      dahLevels.push_back(sum / n);
    }
    run.marks.push_back(m);
  }
  if (dahLevels.empty() || silent || run.marks.size() != told.size()) {
    std::printf("  %zu marks recorded for %zu told%s\n", run.marks.size(), told.size(), silent ? " (silent)" : "");
  } else {
    std::sort(dahLevels.begin(), dahLevels.end());
    run.level = dahLevels[dahLevels.size() / 2];
    for (std::size_t i = 0; i < run.marks.size(); ++i) {
      Mark& m = run.marks[i];
      m.toldUs = told[i];
      const auto from = static_cast<std::size_t>(std::max(m.downFrame - 0.02 * kRate, 0.0));
      const double fall = lastFallThrough(peaksIn(run.samples, from, static_cast<std::size_t>(m.upFrame + 0.02 * kRate)),
                                          run.level / 2);
      m.fallUs = kl::live::playedAtUs(recorder, fall);
    }
    run.ok = true;
  }
  kl::live::removePrivateServer(server);
  return run;
}

// The dits' envelope averaged in power on a grid from 10 ms before to
// 100 ms after their rise through A/2, the noise's power taken off.
std::vector<EnvelopePoint> averagedDit(const Run& run, double& noisePower) {
  // The noise: the fine envelope in the middle of the word gaps.
  double sum = 0;
  int n = 0;
  for (std::size_t i = 1; i + 1 < run.marks.size(); i += 2) {  // after each T, a word space
    const auto from = static_cast<std::size_t>(run.marks[i].upFrame + 0.1 * kRate);
    for (const EnvelopePoint& p : peaksIn(run.samples, from, from + static_cast<std::size_t>(0.12 * kRate))) {
      sum += p.value * p.value;
      ++n;
    }
  }
  noisePower = n > 0 ? sum / n : 0;
  constexpr double stepFrames = kRate / 4000.0;  // 0.25 ms
  const int before = 40, after = 400;
  std::vector<double> power(static_cast<std::size_t>(before + after), 0.0);
  int dits = 0;
  for (std::size_t i = 0; i < run.marks.size(); i += 2) {
    const Mark& m = run.marks[i];
    const auto from = static_cast<std::size_t>(std::max(m.downFrame - 0.03 * kRate, 0.0));
    const std::vector<EnvelopePoint> e = peaksIn(run.samples, from, from + static_cast<std::size_t>(0.15 * kRate));
    const double rise = kl::test::firstRiseThrough(e, run.level / 2);
    if (rise < 0) continue;
    std::size_t k = 0;
    for (int g = -before; g < after; ++g) {
      const double at = rise + g * stepFrames;
      while (k + 1 < e.size() && e[k + 1].frame < at) ++k;
      if (k + 1 >= e.size()) break;
      const double t = (at - e[k].frame) / (e[k + 1].frame - e[k].frame);
      const double v = e[k].value + std::clamp(t, 0.0, 1.0) * (e[k + 1].value - e[k].value);
      power[static_cast<std::size_t>(g + before)] += v * v;
    }
    ++dits;
  }
  std::vector<EnvelopePoint> out;
  for (int g = -before; g < after; ++g)
    out.push_back({g * stepFrames, std::sqrt(std::max(power[static_cast<std::size_t>(g + before)] / std::max(dits, 1) - noisePower, 0.0))});
  return out;
}

// 2 |X(f)|^2 / (sum w)^2 of the window centred on `centre`: a sinusoid of
// amplitude a at f gives a^2 / 2.
double powerAt(const std::vector<float>& x, double centre, double f) {
  constexpr int size = 1024;
  const long first = std::lround(centre) - size / 2;
  std::complex<double> sum = 0;
  double sumW = 0;
  for (int n = 0; n < size; ++n) {
    const long i = first + n;
    if (i < 0 || i >= static_cast<long>(x.size())) continue;
    const double w = 0.5 - 0.5 * std::cos(2 * kPi * n / size);
    sum += w * x[static_cast<std::size_t>(i)] * std::polar(1.0, -2 * kPi * f * static_cast<double>(n) / kRate);
    sumW += w;
  }
  return 2 * std::norm(sum) / (sumW * sumW);
}

void printClicks(const char* name, const Run& run) {
  std::vector<double> edgesAt, gapsAt, dahsAt;
  for (std::size_t i = 0; i < run.marks.size(); ++i) {
    edgesAt.push_back(run.marks[i].downFrame);
    edgesAt.push_back(run.marks[i].upFrame);
    if (i % 2 == 1) {
      dahsAt.push_back((run.marks[i].downFrame + run.marks[i].upFrame) / 2);
      gapsAt.push_back(run.marks[i].upFrame + 0.15 * kRate);
    }
  }
  double tone = 0;
  for (double c : dahsAt) tone += powerAt(run.samples, c, kToneHz) / static_cast<double>(dahsAt.size());
  std::printf("  %-22s clicks [dB against the tone] at", name);
  for (double o : kClickOffsetsHz) std::printf(" %+5.0f", o);
  std::printf(" Hz\n  %-22s edges                         ", "");
  for (double o : kClickOffsetsHz) {
    double p = 0;
    for (double c : edgesAt) p += powerAt(run.samples, c, kToneHz + o) / static_cast<double>(edgesAt.size());
    std::printf(" %5.1f", 10 * std::log10(std::max(p / tone, 1e-30)));
  }
  std::printf("\n  %-22s noise in the gaps             ", "");
  for (double o : kClickOffsetsHz) {
    double p = 0;
    for (double c : gapsAt) p += powerAt(run.samples, c, kToneHz + o) / static_cast<double>(gapsAt.size());
    std::printf(" %5.1f", 10 * std::log10(std::max(p / tone, 1e-30)));
  }
  std::printf("\n");
}

// The mean and the worst of (recorded fall - told) over the marks [ms].
void toldAgainstHeard(const Run& run, double& meanMs, double& worstMs) {
  double sum = 0;
  worstMs = 0;
  int n = 0;
  for (const Mark& m : run.marks) {
    if (m.toldUs < 0) continue;  // the output could not tell yet
    ++n;
    const double d = static_cast<double>(m.fallUs - m.toldUs) / 1000;
    sum += d;
    if (std::fabs(d) > std::fabs(worstMs)) worstMs = d;
  }
  meanMs = sum / std::max(n, 1);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("KEYLARK_AUDIO");
  int runs = 1;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "runs=", 5) == 0) runs = std::max(1, std::atoi(argv[i] + 5));
  kl::platform::startPlatform(argc, argv);
  struct Case {
    const char* name;
    int filterHz, riseMs;
    bool band;
    int snrDb;
  };
  const Case cases[] = {{"no band, 1 ms", 2400, 1, false, 30}, {"no band, 5 ms", 2400, 5, false, 30},
                        {"250 Hz, 1 ms", 250, 1, true, 30},    {"250 Hz, 5 ms", 250, 5, true, 30},
                        {"500 Hz, 1 ms", 500, 1, true, 30},    {"500 Hz, 5 ms", 500, 5, true, 30},
                        {"2400 Hz, 1 ms", 2400, 1, true, 30},  {"250 Hz, 1 ms, +10 dB", 250, 1, true, 10},
                        {"500 Hz, 1 ms, +10 dB", 500, 1, true, 10}};
  std::printf("load average %.2f\n", kl::live::loadAverage());
  for (int r = 0; r < runs; ++r) {
    std::printf("run %d\n", r + 1);
    double plainMs[11] = {};  // by the edge [ms]: the plain run's fall after the moment told
    for (const Case& c : cases) {
      kl::Conditions on;
      on.riseMs = c.riseMs;
      on.filterHz = c.filterHz;
      on.noise = c.band;
      on.snrDb = c.snrDb;
      const Run run = play(on);
      if (!run.ok) {
        std::printf("  %s: not measured\n", c.name);
        continue;
      }
      double meanMs = 0, worstMs = 0;
      toldAgainstHeard(run, meanMs, worstMs);
      // The analog filter's response to the same dit, rendered plain.
      kl::Conditions plain;
      plain.riseMs = c.riseMs;
      std::vector<float> dit = kl::renderNotes(kl::notesOf("E", 1, 33), kTempo, kRate, plain, 1);
      const kl::test::RingFigures in = kl::test::ringFigures(kl::test::halfCyclePeaks(dit), 0.5);
      const double inFall = lastFallThrough(kl::test::halfCyclePeaks(dit), 0.25);
      dit.resize(dit.size() + kRate / 10, 0.0f);
      std::vector<double> analog = dit.empty() ? std::vector<double>{} : std::vector<double>(dit.begin(), dit.end());
      if (c.band) {
        double low = 0, high = 0;
        kl::bandFilterEdges(kToneHz, c.filterHz, kRate, low, high);
        analog = kl::test::analogResponse(kl::test::analogBandPass(kl::kBandFilterSections, low, high), dit, kRate);
      }
      const std::vector<EnvelopePoint> analogEnvelope = kl::test::halfCyclePeaks(analog);
      const kl::test::RingFigures reference = kl::test::ringFigures(analogEnvelope, 0.5);
      const double referenceFallMs = (lastFallThrough(analogEnvelope, 0.25) - inFall) * 1e3 / kRate;
      const double referenceRiseMs = (reference.riseAtFrame - in.riseAtFrame) * 1e3 / kRate;
      double noisePower = 0;
      const std::vector<EnvelopePoint> averaged = averagedDit(run, noisePower);
      kl::test::RingFigures heard = kl::test::ringFigures(averaged, run.level);
      // Under the noise the recorded envelope's first dip is the noise's:
      // its ring is taken after the analog filter's null (both from their
      // rise through A/2), and none where the analog filter has none.
      double lobe = 0;
      for (const EnvelopePoint& p : averaged)
        if (reference.nullAtFrame >= 0 && p.frame >= reference.nullAtFrame - reference.riseAtFrame) lobe = std::max(lobe, p.value);
      heard.ringDb = 20 * std::log10(std::max(lobe, 1e-12) / run.level);
      std::printf("  %-22s A %.4f (noise %.1f dB under it), %zu marks\n", c.name, run.level,
                  -10 * std::log10(std::max(noisePower, 1e-30) / (run.level * run.level)), run.marks.size());
      if (reference.nullAtFrame >= 0)
        std::printf("  %-22s overshoot %5.2f %% (analog %5.2f), ring %6.1f dB (analog %6.1f)\n", "", heard.overshootPercent,
                    reference.overshootPercent, heard.ringDb, reference.ringDb);
      else
        std::printf("  %-22s overshoot %5.2f %% (analog %5.2f), no ring (the analog filter's envelope has no null)\n", "",
                    heard.overshootPercent, reference.overshootPercent);
      if (!c.band) plainMs[c.riseMs] = meanMs;
      const double laterMs = meanMs - plainMs[c.riseMs];
      std::printf("  %-22s the fall through A/2 %+.3f ms after the moment told (worst %+.3f), %+.3f ms against the"
                  " plain tone's (analog %+.3f)\n",
                  "", meanMs, worstMs, laterMs, referenceFallMs - run.delaySeconds * 1e3);
      std::printf("  %-22s group delay %.3f ms; the fall delayed by %.3f ms (analog %.3f; the rise %.3f)\n", "",
                  run.delaySeconds * 1e3, laterMs + run.delaySeconds * 1e3, referenceFallMs, referenceRiseMs);
      if (c.riseMs == 1) printClicks(c.name, run);
      (void)in;
      std::fflush(stdout);
    }
  }
  kl::platform::stopPlatform();
  return 0;
}
