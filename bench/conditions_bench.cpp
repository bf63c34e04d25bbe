// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions through the real sound service and audio output, into a
// private PulseAudio null sink, measured on the recording of its monitor.
//
//   keylark_bench_conditions snr      noise at -10, +10 and +30 dB (filter
//                                     2400 Hz): the SNR measured on the
//                                     recording against the setting
//   keylark_bench_conditions cpu      every condition on, PARIS at 100
//                                     letters/min for about 30 s: the CPU
//                                     of this process (less the recorder)
//
// SNR on the recording, by its definition (the tone's key-down power over
// the noise's power in 500 Hz centred on the tone): a slow text of long
// marks ("T" at 23 letters/min, 0.78 s marks and gaps) is cut into windows
// of 200 ms every 50 ms. Each window's power at the tone (a DFT at the tone's
// frequency, Hann window) finds the phase of the marks' pattern, which
// sorts the windows into key-down and key-up, those across an edge left out. The tone's power is the key-down
// windows' power at the tone less the key-up windows' (the noise's share of
// that one frequency); the noise's is the key-up windows' power summed over
// the DFT bins from 250 Hz below to 250 Hz above the tone.
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/live_audio.h"
#include "morse/conditions.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "seams/app.h"
#include "seams/clock.h"
#include "runtime/runtime.h"

namespace {

using kl::bench::seconds;

constexpr double kToneHz = 698.4564628660078;  // note 33, the default tone
constexpr double kPi = 3.14159265358979323846;

struct Played {
  std::vector<float> samples;
  double playS = 0, cpuS = 0;  // wall time of the play, and this process's CPU less the recorder's
  bool silent = true;
};

Played play(const std::string& text, int tempo, const kl::Conditions& conditions) {
  Played out;
  kl::live::PrivateServer server;
  kl::live::Recorder recorder;
  std::string why;
  if (!kl::live::startRecordedServer(server, recorder, why)) {
    std::printf("cannot measure: %s\n", why.c_str());
    return out;
  }
  kl::resetSoundService();
  kl::resetSettings();
  kl::setPlayConditions(conditions);
  kl::OpenSound();
  kl::SetVoiceAccent(1, tempo, 255, 1, 200);
  const double recorderCpu0 = kl::live::recorderCpuSeconds(recorder);
  const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
  const std::int64_t wall0 = kl::platform::monotonicUs();
  for (char c : text) {
    kl::settings.currentChar = std::string(1, c);
    kl::CWCODE();
  }
  const std::optional<std::int64_t> endUs = kl::queueHeardAtUs();
  kl::waitUntil([] { return false; }, (endUs ? *endUs / 1000 : kl::platform::monotonicMs()) + 300);
  out.playS = static_cast<double>(kl::platform::monotonicUs() - wall0) / 1e6;
  out.cpuS = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0 - (kl::live::recorderCpuSeconds(recorder) - recorderCpu0);
  out.silent = kl::soundFormat().silent;
  kl::CloseSound();
  kl::clearPlayConditions();
  kl::platform::stopAudioOutput();
  kl::live::stopRecording(recorder);
  kl::live::removePrivateServer(server);
  out.samples = std::move(recorder.samples);
  return out;
}

// 2 |X(f)|^2 / (sum w)^2: a sinusoid of amplitude A at f gives A^2 / 2.
double powerAt(const float* x, const std::vector<double>& w, double f, int rate) {
  std::complex<double> sum = 0;
  double sumW = 0;
  for (std::size_t n = 0; n < w.size(); ++n) {
    sum += w[n] * x[n] * std::polar(1.0, -2 * kPi * f * static_cast<double>(n) / rate);
    sumW += w[n];
  }
  return 2 * std::norm(sum) / (sumW * sumW);
}

// The noise's power in [f0 - 250, f0 + 250] Hz: 2 / (N sum w^2) times the sum
// of |X_k|^2 over the DFT bins inside.
double bandPower(const float* x, const std::vector<double>& w, double f0, int rate) {
  const std::size_t n = w.size();
  double sumW2 = 0;
  for (double v : w) sumW2 += v * v;
  const int first = static_cast<int>(std::ceil((f0 - 250) * n / rate)), last = static_cast<int>(std::floor((f0 + 250) * n / rate));
  double sum = 0;
  for (int k = first; k <= last; ++k) {
    std::complex<double> x_k = 0;
    for (std::size_t i = 0; i < n; ++i)
      x_k += w[i] * x[i] * std::polar(1.0, -2 * kPi * k * static_cast<double>(i) / static_cast<double>(n));
    sum += std::norm(x_k);
  }
  return 2 * sum / (static_cast<double>(n) * sumW2);
}

void measureSnr(int setDb) {
  kl::Conditions c;
  c.noise = true;
  c.snrDb = setDb;
  const std::string text(40, 'T');
  const Played p = play(text, 32, c);  // tempo 32: 23 letters/min
  if (p.silent || p.samples.empty()) {
    std::printf("SNR %+d dB: nothing recorded\n", setDb);
    return;
  }
  const int rate = kl::live::kRecordRate;
  const std::size_t window = rate / 5, hop = rate / 20;
  std::vector<double> w(window);
  for (std::size_t i = 0; i < window; ++i) w[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(window));
  // Only where the band plays: from the first to the last loud stretch,
  // a second inside each end (the band fades in and out with the play).
  std::size_t begin = 0, end = p.samples.size();
  while (begin < end && std::fabs(p.samples[begin]) < 1e-6f) ++begin;
  while (end > begin && std::fabs(p.samples[end - 1]) < 1e-6f) --end;
  begin += rate;
  end = end > begin + rate ? end - rate : begin;
  std::vector<double> atTone;
  std::vector<std::size_t> starts;
  for (std::size_t s = begin; s + window <= end; s += hop) {
    starts.push_back(s);
    atTone.push_back(powerAt(&p.samples[s], w, kToneHz, rate));
  }
  // "TTT...": a mark of 3 units and a gap of 3, over and over. The phase of
  // that pattern is the one whose marks hold the most power at the tone;
  // each window is then key-down, key-up, or holds an edge (-1).
  const double unitS = kl::unitSeconds(32), periodS = 6 * unitS, windowS = 0.2, marginS = 0.02;
  const auto kindAt = [&](std::size_t i, double phaseS) {
    const double t = std::fmod(static_cast<double>(starts[i] - begin) / rate - phaseS + 100 * periodS, periodS);
    if (t >= marginS && t + windowS <= 3 * unitS - marginS) return 1;
    if (t >= 3 * unitS + marginS && t + windowS <= periodS - marginS) return 0;
    return -1;
  };
  double bestPhase = 0, bestScore = -1e300;
  for (double phase = 0; phase < periodS; phase += 0.005) {
    double score = 0;
    for (std::size_t i = 0; i < atTone.size(); ++i) {
      const int k = kindAt(i, phase);
      if (k >= 0) score += k ? atTone[i] : -atTone[i];
    }
    if (score > bestScore) bestScore = score, bestPhase = phase;
  }
  std::vector<int> kind(atTone.size());
  for (std::size_t i = 0; i < atTone.size(); ++i) kind[i] = kindAt(i, bestPhase);
  double downTone = 0, upTone = 0, upBand = 0;
  int nDown = 0, nUp = 0;
  for (std::size_t i = 0; i < atTone.size(); ++i) {
    if (kind[i] < 0) continue;
    if (kind[i]) {
      downTone += atTone[i], ++nDown;
    } else {
      upTone += atTone[i], ++nUp;
      upBand += bandPower(&p.samples[starts[i]], w, kToneHz, rate);
    }
  }
  if (!nDown || !nUp) {
    std::printf("SNR %+d dB: the marks could not be told from the gaps\n", setDb);
    return;
  }
  const double tone = downTone / nDown - upTone / nUp, noise = upBand / nUp;
  const double measured = 10 * std::log10(tone / noise);
  std::printf("SNR set %+3d dB: measured %+6.2f dB (%+.2f dB), from %d key-down and %d key-up windows of 200 ms\n", setDb,
              measured, measured - setDb, nDown, nUp);
}

void measureCpu() {
  kl::Conditions c;
  c.effectiveLpm = 60;
  c.wordSpaceUnits = 2;
  c.riseMs = 6;
  c.noise = true;
  c.snrDb = 6;
  c.filterHz = 500;
  c.qsbDepthDb = 10;
  c.qsbPeriodS = 8;
  c.qrmStations = 3;
  c.qrnPerMinute = 6;
  c.headCopy = true;
  std::string text;
  for (int i = 0; i < 6; ++i) text += i ? " PARIS" : "PARIS";
  for (const bool on : {false, true}) {
    const Played p = play(text, 140, on ? c : kl::Conditions{});
    std::printf("%s: play %.1f s, %s, CPU %.3f s = %.2f %% of a core\n",
                on ? "every condition on (effective 60, word space 2, rise 6, SNR 6 dB, filter 500, QSB 10 dB/8 s, 3 stations, 6 crashes a minute)"
                   : "no condition",
                p.playS, p.silent ? "SILENT (nothing recorded)" : "recorded", p.cpuS, p.cpuS / p.playS * 100);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("KEYLARK_AUDIO");
  const std::string what = argc > 1 ? argv[1] : "snr";
  kl::platform::startPlatform(argc, argv);
  if (what == "snr" || what == "all")
    for (int db : {-10, 10, 30}) {
      measureSnr(db);
      std::fflush(stdout);
    }
  if (what == "cpu" || what == "all") measureCpu();
  kl::platform::stopPlatform();
  return 0;
}
