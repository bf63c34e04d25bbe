// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kl::exporter {
namespace {

using namespace std::chrono_literals;

constexpr auto kDelayBeforeShowing = 300ms;  // renders shorter than this show no bar
constexpr auto kRedrawInterval = 100ms;

}  // namespace

std::string clockText(double seconds) {
  const long long whole = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

std::string progressLine(std::int64_t done, std::int64_t total, double audioSeconds, double secondsLeft, int width) {
  const double share = total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0) : 1.0;
  const int marks = static_cast<int>(share * width);
  std::string line = "[";
  line.append(static_cast<size_t>(marks), '#');
  line.append(static_cast<size_t>(width - marks), '.');
  char tail[96];
  std::snprintf(tail, sizeof tail, "] %3d%%  %s of audio", static_cast<int>(share * 100), clockText(audioSeconds).c_str());
  line += tail;
  if (secondsLeft >= 0) line += ", " + clockText(std::ceil(secondsLeft)) + " left";
  return line;
}

Progress startProgress(std::int64_t total) {
  Progress progress;
  progress.terminal = isatty(STDERR_FILENO) == 1;
  progress.total = total;
  progress.started = std::chrono::steady_clock::now();
  return progress;
}

void updateProgress(Progress& progress, std::int64_t done, double audioSeconds) {
  if (!progress.terminal) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - progress.started < kDelayBeforeShowing) return;
  if (progress.shown && now - progress.lastDrawn < kRedrawInterval) return;
  // The time left at the pace so far.
  const double elapsed = std::chrono::duration<double>(now - progress.started).count();
  const double left = done > 0 ? elapsed * static_cast<double>(progress.total - done) / static_cast<double>(done) : -1;
  // Erase to the end of the line: the time left may get shorter.
  std::fprintf(stderr, "\r%s\x1b[K", progressLine(done, progress.total, audioSeconds, left).c_str());
  std::fflush(stderr);
  progress.shown = true;
  progress.lastDrawn = now;
}

void endProgress(Progress& progress) {
  if (!progress.shown) return;
  // Carriage return, erase to the end of the line.
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  progress.shown = false;
}

}  // namespace kl::exporter
