// SPDX-License-Identifier: GPL-3.0-or-later
#include "morse_decoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace kl::exporter::test {

Audio readAudio(const std::string& path) {
  Audio audio;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  if (file == nullptr) return audio;
  EXPECT_EQ(info.channels, 1) << path;
  audio.sampleRate = info.samplerate;
  audio.format = info.format;
  std::vector<float> block(4096 * static_cast<size_t>(std::max(info.channels, 1)));
  sf_count_t got = 0;
  while ((got = sf_readf_float(file, block.data(), 4096)) > 0)
    for (sf_count_t i = 0; i < got; ++i) audio.samples.push_back(block[static_cast<size_t>(i * info.channels)]);
  sf_close(file);
  return audio;
}

std::vector<KeyRun> keyRuns(const Audio& audio) {
  const std::vector<float>& x = audio.samples;
  float peak = 0;
  for (float s : x) peak = std::max(peak, std::fabs(s));
  std::vector<KeyRun> runs;
  if (peak == 0) return runs;
  // A window of a little more than one period of the tone, so that the
  // envelope bridges the sine's own zero crossings. The period is roughly
  // estimated from the cycles (counted with hysteresis, so that neither the
  // quiet edges nor a lossy codec's noise count) among the loud samples.
  const auto n = static_cast<std::int64_t>(x.size());
  std::int64_t cycles = 0, loud = 0;
  bool high = false;
  for (std::int64_t i = 0; i < n; ++i) {
    const float v = x[static_cast<size_t>(i)];
    if (std::fabs(v) > peak / 2) ++loud;
    if (!high && v > peak / 2) {
      high = true;
      ++cycles;
    } else if (high && v < -peak / 2) {
      high = false;
    }
  }
  // A sine is above half its peak (in magnitude) for two thirds of a period.
  const double periodFrames = cycles > 0 ? static_cast<double>(loud) / cycles * 1.5 : audio.sampleRate / 100.0;
  const auto half = static_cast<std::int64_t>(std::ceil(periodFrames * 0.6));
  // Sliding maximum of |x| over [i - half, i + half].
  std::vector<float> envelope(x.size());
  std::vector<std::int64_t> window;  // indices of a decreasing deque
  size_t head = 0;
  for (std::int64_t i = 0; i < n + half; ++i) {
    if (i < n) {
      while (window.size() > head && std::fabs(x[static_cast<size_t>(window.back())]) <= std::fabs(x[static_cast<size_t>(i)]))
        window.pop_back();
      window.push_back(i);
    }
    const std::int64_t centre = i - half;
    if (centre < 0) continue;
    while (window[head] < centre - half) ++head;
    envelope[static_cast<size_t>(centre)] = std::fabs(x[static_cast<size_t>(window[head])]);
  }
  for (std::int64_t i = 0; i < n; ++i) {
    const bool down = envelope[static_cast<size_t>(i)] > peak / 2;
    if (runs.empty() || runs.back().down != down) runs.push_back({down, i, 0});
    ++runs.back().frames;
  }
  return runs;
}

Decoded decode(const Audio& audio, double unitSeconds) {
  const double unitFrames = unitSeconds * audio.sampleRate;
  std::vector<KeyRun> runs = keyRuns(audio);
  Decoded decoded;
  if (runs.empty()) return decoded;
  if (!runs.front().down) {
    decoded.leadingUnits = runs.front().frames / unitFrames;
    runs.erase(runs.begin());
  }
  if (!runs.empty() && !runs.back().down) {
    decoded.trailingUnits = runs.back().frames / unitFrames;
    runs.pop_back();
  }
  std::string& out = decoded.elements;
  for (const KeyRun& run : runs) {
    const double units = run.frames / unitFrames;
    if (run.down) {
      out += units < 2 ? '.' : '-';
      continue;
    }
    const long gap = std::lround(units);
    if (gap <= 1) continue;
    if (gap == 3) out += ' ';
    else if (gap == 7) out += " / ";
    else out += " [" + std::to_string(gap) + "] ";
  }
  return decoded;
}

std::string latinText(const std::string& elements) {
  static const std::map<std::string, char> table = {
      {".-", 'A'},    {"-...", 'B'},  {"-.-.", 'C'},  {"-..", 'D'},   {".", 'E'},     {"..-.", 'F'},  {"--.", 'G'},
      {"....", 'H'},  {"..", 'I'},    {".---", 'J'},  {"-.-", 'K'},   {".-..", 'L'},  {"--", 'M'},    {"-.", 'N'},
      {"---", 'O'},   {".--.", 'P'},  {"--.-", 'Q'},  {".-.", 'R'},   {"...", 'S'},   {"-", 'T'},     {"..-", 'U'},
      {"...-", 'V'},  {".--", 'W'},   {"-..-", 'X'},  {"-.--", 'Y'},  {"--..", 'Z'},  {"-----", '0'}, {".----", '1'},
      {"..---", '2'}, {"...--", '3'}, {"....-", '4'}, {".....", '5'}, {"-....", '6'}, {"--...", '7'}, {"---..", '8'},
      {"----.", '9'},
  };
  std::string text;
  std::istringstream words(elements);
  std::string token;
  while (words >> token) {
    if (token == "/") {
      text += ' ';
      continue;
    }
    const auto found = table.find(token);
    text += found == table.end() ? '?' : found->second;
  }
  return text;
}

double toneHz(const Audio& audio) {
  const std::vector<KeyRun> runs = keyRuns(audio);
  const KeyRun* longest = nullptr;
  for (const KeyRun& run : runs)
    if (run.down && (longest == nullptr || run.frames > longest->frames)) longest = &run;
  if (longest == nullptr) return 0;
  // Upward zero crossings, placed between samples by straight-line interpolation.
  double first = -1, last = -1;
  int crossings = 0;
  // The middle of the mark only, away from its edges.
  const std::int64_t margin = longest->frames / 5;
  for (std::int64_t i = longest->start + margin + 1; i < longest->start + longest->frames - margin; ++i) {
    const float a = audio.samples[static_cast<size_t>(i - 1)], b = audio.samples[static_cast<size_t>(i)];
    if (a < 0 && b >= 0) {
      const double at = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) / (last - first) * audio.sampleRate;
}

}  // namespace kl::exporter::test
