// SPDX-License-Identifier: GPL-3.0-or-later
// A progress bar on standard error, for renders long enough to need one.
//
// It is drawn only when standard error is a terminal, and only once a render
// has run for a moment, so short inputs and redirected runs never see it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kl::exporter {

// One line of the bar: "[#####.....]  50%  1:23 of audio, 0:12 left",
// `width` marks wide; the time left is left out while it is not known
// (`secondsLeft` below 0).
std::string progressLine(std::int64_t done, std::int64_t total, double audioSeconds, double secondsLeft, int width = 30);

// "1:23" (minutes and seconds), "1:02:03" from an hour on.
std::string clockText(double seconds);

struct Progress {
  bool terminal = false;   // standard error is a terminal
  bool shown = false;      // the bar has been drawn at least once
  std::int64_t total = 0;  // [frames]
  std::chrono::steady_clock::time_point started;
  std::chrono::steady_clock::time_point lastDrawn;
};

Progress startProgress(std::int64_t total);
void updateProgress(Progress& progress, std::int64_t done, double audioSeconds);
// Clears the bar so that the summary starts on a clean line.
void endProgress(Progress& progress);

}  // namespace kl::exporter
