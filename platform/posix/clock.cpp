// SPDX-License-Identifier: GPL-3.0-or-later
// The real clock.
#include "seams/clock.h"

#include <ctime>

namespace kl::platform {

std::int64_t monotonicMs() {
  timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

std::int64_t monotonicUs() {
  timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

LocalDateTime localNow() {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

int secondsSinceMidnight() {
  LocalDateTime now = localNow();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

}  // namespace kl::platform
