// SPDX-License-Identifier: GPL-3.0-or-later
// A pileup on the air for the benches: the learner's CQ through the sound
// service, then callers answering through morse/air.h, each its call twice;
// and a robot listener that separates the callers by a narrow band-pass at
// each one's pitch and reads each with an envelope decoder and a code table
// of its own. The same on the fake platform (offline) and on the real output.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "morse/air.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "runtime/runtime.h"
#include "seams/clock.h"

namespace kl::bench {

constexpr double kPileupToneHz = 698.4564628660078;  // note 33, the default tone

struct PileupCaller {
  std::string call;
  CallerSetting setting;
  double delayS = 0;  // after the CQ's end [s]
};

// `count` callers drawn from `seed`: pitches spread over the +-400 Hz (each
// in its own share of it, at least some 150 Hz from the next), speeds 85 to
// 130 letters/min, strengths -6 to 0 dB, starting 0 to 0.4 s after the CQ.
inline std::vector<PileupCaller> pileupOf(int count, std::uint64_t seed) {
  static const char* const prefixes[] = {"JA1", "JH2", "JR3", "JE4", "7K1", "JF6", "K1", "W2", "DL1", "G4", "VK2", "OH3"};
  std::mt19937_64 draw(seed);
  const auto uniform = [&draw](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(draw);
  };
  std::vector<PileupCaller> callers;
  const double share = 760.0 / count;
  for (int k = 0; k < count; ++k) {
    PileupCaller c;
    c.call = prefixes[draw() % std::size(prefixes)];
    const int letters = 2 + static_cast<int>(draw() % 2);
    for (int i = 0; i < letters; ++i) c.call += static_cast<char>('A' + draw() % 26);
    c.setting.offsetHz = -380 + share * k + uniform(0.2, 0.8) * (share - 150) + 0.0;
    c.setting.speedLpm = static_cast<int>(uniform(85, 130));
    c.setting.levelDb = uniform(-6, 0);
    c.setting.jitterUnits = uniform(0, 0.1);
    c.delayS = uniform(0, 0.4);
    callers.push_back(c);
  }
  return callers;
}

// The CQ at the learner's speed (100 letters/min, note 33), queued as CWCODE
// queues characters, started at once.
inline void queueCq(const std::string& text) {
  SetVoiceAccent(1, 140, 255, 1, 200);
  for (char c : text)
    for (const VoiceNote& note : notesOf(std::string(1, c), 1, 33)) QueueVoiceNote(note);
  StartSound();
}

// The CQ, then every caller its call twice: when the CQ's last mark and the
// callers' last mark are heard [monotonicUs].
struct PileupHeard {
  std::int64_t cqEndUs = 0, lastUs = 0;
};
inline PileupHeard callPileup(const std::vector<PileupCaller>& callers) {
  queueCq("CQ TEST DE JA1ZZZ");
  // A fresh stream tells the audio clock only once it plays; the callers
  // are timed from the CQ's end whenever they are handed over before it.
  pauseSteps(10);
  PileupHeard heard{lastMarkHeardAtUs().value_or(platform::monotonicUs()), 0};
  std::int64_t& lastUs = heard.lastUs;
  for (std::size_t k = 0; k < callers.size(); ++k) {
    airSetCaller(static_cast<int>(k), callers[k].setting);
    const std::optional<std::int64_t> at =
        airSend(static_cast<int>(k), callers[k].call + " " + callers[k].call, callers[k].delayS);
    if (at) lastUs = std::max(lastUs, *at);
  }
  if (lastUs == 0) {
    // Not told: played until every caller has been heard.
    const auto sending = [&callers] {
      for (std::size_t k = 0; k < callers.size(); ++k)
        if (airSending(static_cast<int>(k))) return true;
      return false;
    };
    while (sending()) pauseSteps(2);
    lastUs = platform::monotonicUs();
  }
  return heard;
}

// Plays on until the clock reaches `us`.
inline void playUntilUs(std::int64_t us) {
  waitUntil([] { return false; }, (us + 999) / 1000);
}

// --- the robot listener ----------------------------------------------------------------

// The envelope of what is heard within about +-50 Hz of `hz`: mixed down and
// low-passed by two boxes of 10 ms each (a triangle 20 ms long; its response
// falls 26 dB by 75 Hz and by 12 dB an octave beyond), one value a ms.
inline std::vector<double> narrowEnvelope(const std::vector<float>& samples, double hz, int rate) {
  const int box = rate / 100, hop = rate / 1000;
  std::vector<std::complex<double>> mixed(samples.size());
  const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
  std::complex<double> turn = 1;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    mixed[i] = static_cast<double>(samples[i]) * turn;
    turn *= step;
    if (i % 4096 == 4095) turn = std::polar(1.0, -2 * std::numbers::pi * hz / rate * static_cast<double>(i + 1));
  }
  const auto boxed = [box](const std::vector<std::complex<double>>& in) {
    std::vector<std::complex<double>> out(in.size());
    std::complex<double> sum = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
      sum += in[i];
      if (i >= static_cast<std::size_t>(box)) sum -= in[i - static_cast<std::size_t>(box)];
      out[i] = sum / static_cast<double>(box);
    }
    return out;
  };
  const std::vector<std::complex<double>> smooth = boxed(boxed(mixed));
  std::vector<double> envelope;
  for (std::size_t i = 0; i < smooth.size(); i += static_cast<std::size_t>(hop)) envelope.push_back(2 * std::abs(smooth[i]));
  return envelope;
}

inline const std::map<std::string, char>& listenerTable() {
  static const std::map<std::string, char> table = {
      {".-", 'A'},    {"-...", 'B'},  {"-.-.", 'C'},  {"-..", 'D'},   {".", 'E'},     {"..-.", 'F'},  {"--.", 'G'},
      {"....", 'H'},  {"..", 'I'},    {".---", 'J'},  {"-.-", 'K'},   {".-..", 'L'},  {"--", 'M'},    {"-.", 'N'},
      {"---", 'O'},   {".--.", 'P'},  {"--.-", 'Q'},  {".-.", 'R'},   {"...", 'S'},   {"-", 'T'},     {"..-", 'U'},
      {"...-", 'V'},  {".--", 'W'},   {"-..-", 'X'},  {"-.--", 'Y'},  {"--..", 'Z'},  {"-----", '0'}, {".----", '1'},
      {"..---", '2'}, {"...--", '3'}, {"....-", '4'}, {".....", '5'}, {"-....", '6'}, {"--...", '7'}, {"---..", '8'},
      {"----.", '9'}, {"-..-.", '/'}};
  return table;
}

// Reads an envelope (one value a ms) from `fromMs` to `toMs`: key-down above
// half the level of the marks about it (the highest within 0.4 s either
// side, so that a fade is followed, but at least a third of the loudest),
// with a little hysteresis; the dit is
// the shortest run of marks that recurs, dahs and gaps judged against it.
inline std::string decodeEnvelope(const std::vector<double>& whole, std::size_t fromMs, std::size_t toMs) {
  toMs = std::min(toMs, whole.size());
  if (fromMs >= toMs) return {};
  const std::vector<double> envelope(whole.begin() + static_cast<long>(fromMs), whole.begin() + static_cast<long>(toMs));
  constexpr std::size_t reach = 400;
  std::vector<double> local(envelope.size());
  for (std::size_t i = 0; i < envelope.size(); ++i) {
    const std::size_t a = i > reach ? i - reach : 0, b = std::min(envelope.size(), i + reach + 1);
    local[i] = *std::max_element(envelope.begin() + static_cast<long>(a), envelope.begin() + static_cast<long>(b));
  }
  // Never below a third of the loudest marks: where the caller is silent,
  // the rest of the band must not count as its marks.
  std::vector<double> sorted = envelope;
  std::sort(sorted.begin(), sorted.end());
  const double top = sorted[static_cast<std::size_t>(0.98 * static_cast<double>(sorted.size() - 1))];
  for (double& v : local) v = std::max(v, top / 3);
  struct Run {
    bool down;
    double ms;
  };
  std::vector<Run> runs;
  bool down = false;
  double length = 0;
  for (std::size_t i = 0; i < envelope.size(); ++i) {
    const double v = envelope[i];
    const bool now = down ? v > 0.4 * local[i] : v > 0.5 * local[i];
    if (now != down && length > 0) {
      runs.push_back({down, length});
      length = 0;
    }
    down = now;
    length += 1;
  }
  // The dit from the longest marks (a call's dahs, three dits): the noise
  // makes short marks of its own, which would pass for dits. Then a run
  // shorter than 0.4 dit (a blip, or a dip in a mark) is taken into the
  // runs about it.
  std::vector<double> marks;
  for (const Run& r : runs)
    if (r.down && r.ms >= 8) marks.push_back(r.ms);
  if (marks.empty()) return {};
  std::sort(marks.begin(), marks.end());
  const double dit = marks[static_cast<std::size_t>(0.9 * static_cast<double>(marks.size() - 1))] / 3;
  std::vector<Run> clean;
  for (const Run& r : runs) {
    if (!clean.empty() && (r.ms < 0.4 * dit || clean.back().down == r.down)) {
      clean.back().ms += r.ms;
      continue;
    }
    clean.push_back(r);
  }
  std::string text, pattern;
  const auto flush = [&] {
    if (pattern.empty()) return;
    const auto it = listenerTable().find(pattern);
    text += it == listenerTable().end() ? '?' : it->second;
    pattern.clear();
  };
  for (std::size_t i = 0; i < clean.size(); ++i) {
    const Run& r = clean[i];
    if (r.down) {
      pattern += r.ms > 2 * dit ? '-' : '.';
    } else if (!text.empty() || !pattern.empty()) {
      if (r.ms > 5 * dit) {
        flush();
        if (i + 1 < clean.size()) text += ' ';
      } else if (r.ms > 2 * dit) {
        flush();
      }
    }
  }
  flush();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// True when `call` stands twice as a word in what was read: the call found
// among what the noise adds about it (a blip read as an "E").
inline bool foundTwice(const std::string& read, const std::string& call) {
  int found = 0;
  std::size_t at = 0;
  while (at < read.size()) {
    const std::size_t end = std::min(read.find(' ', at), read.size());
    found += read.compare(at, end - at, call) == 0;
    at = end + 1;
  }
  return found >= 2;
}

// The power at `hz` over a stretch, by one DFT term under a Hann window
// [dB of full scale, a full-scale sine 0 dB].
inline double levelDbAt(const std::vector<float>& samples, std::size_t from, std::size_t to, double hz, int rate) {
  std::complex<double> sum = 0;
  double weights = 0;
  const double n = static_cast<double>(to - from);
  for (std::size_t i = from; i < to; ++i) {
    const double x = static_cast<double>(i - from);
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * x / n);
    sum += w * samples[i] * std::polar(1.0, -2 * std::numbers::pi * hz * x / rate);
    weights += w;
  }
  return 20 * std::log10(std::max(2 * std::abs(sum) / weights, 1e-12));
}

// The key-down level at `hz`: the loudest of 0.3 s windows every 50 ms over
// the stretch [dB of full scale]. Over a whole transmission one DFT term
// would not do: a voice takes each mark up where its last one stopped, so
// the marks do not add as one sine.
inline double keyDownLevelDb(const std::vector<float>& samples, std::size_t from, std::size_t to, double hz,
                             int rate) {
  const std::size_t window = static_cast<std::size_t>(0.3 * rate), hop = static_cast<std::size_t>(0.05 * rate);
  double best = -240;
  for (std::size_t at = from; at + window <= to; at += hop) best = std::max(best, levelDbAt(samples, at, at + window, hz, rate));
  return best;
}

}  // namespace kl::bench
