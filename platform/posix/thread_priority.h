// SPDX-License-Identifier: GPL-3.0-or-later
// Raising the audio thread the way desktop audio clients are raised: real-time
// scheduling from RealtimeKit where it runs, else SCHED_RR within
// RLIMIT_RTPRIO, else the best nice value allowed. The choice is made over a
// table of the calls it needs, so that a test can stand in for RealtimeKit
// and the scheduler (granted, refused, absent).
#pragma once

#include <cstdint>
#include <string>

namespace kl::platform::posix {

// What RealtimeKit allows (its properties MaxRealtimePriority, MinNiceLevel,
// RTTimeUSecMax).
struct RealtimeKitLimits {
  int maxRealtimePriority = 0;
  int minNiceLevel = 0;
  std::int64_t rtTimeUSecMax = 0;  // [us]
};

// The calls the choice is made with; each returns 0 or an errno value
// (RealtimeKit's calls: ENOENT when it does not run) and puts a reason for a
// refusal into `why`.
struct PriorityCalls {
  int (*realtimeKitLimits)(RealtimeKitLimits& limits, std::string& why);
  int (*realtimeKitMakeRealtime)(int priority, std::string& why);      // this thread, SCHED_RR
  int (*realtimeKitMakeHighPriority)(int nice, std::string& why);      // this thread
  // Caps the process's real-time CPU time without a blocking call
  // (RLIMIT_RTTIME), as RealtimeKit demands before it grants anything.
  int (*limitRealtimeCpu)(std::int64_t us);
  int (*realtimePriorityLimit)();                  // RLIMIT_RTPRIO's soft limit
  int (*setRealtime)(int priority);                // this thread, SCHED_RR | SCHED_RESET_ON_FORK
  int (*niceLimit)();                              // the lowest nice RLIMIT_NICE allows
  int (*setNice)(int nice);                        // this thread
};

// The calls of this system: RealtimeKit over the system D-Bus, the
// scheduler and the resource limits of this process.
const PriorityCalls& systemPriorityCalls();

struct PriorityOutcome {
  enum Kind { Realtime, Nice, Normal } kind = Normal;
  bool byRealtimeKit = false;
  int level = 0;       // the SCHED_RR priority, or the nice value
  std::string why;     // Normal: what each way said
};

constexpr int kAudioRealtimePriority = 10;   // SCHED_RR, within what is allowed
constexpr int kAudioNice = -11;              // where real time is refused
constexpr std::int64_t kAudioRealtimeCpuUs = 200000;  // RLIMIT_RTTIME, RealtimeKit's usual ceiling [us]

// Raises the calling thread (only it: a fork starts at normal priority).
PriorityOutcome raiseThreadPriority(const PriorityCalls& calls);

// The line for standard error when the thread got nothing ("" otherwise).
std::string priorityNotice(const PriorityOutcome& outcome);

}  // namespace kl::platform::posix
