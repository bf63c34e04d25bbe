// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which the audio thread asks for priority, over the calls of
// thread_priority.h: real time first, from RealtimeKit (what a desktop user
// may have) and then from the scheduler itself (what a user with an rtprio
// limit or the right to it may have); a better nice value after that.
#include "platform/posix/thread_priority.h"

#include <algorithm>
#include <cstring>

namespace kl::platform::posix {
namespace {

PriorityOutcome granted(PriorityOutcome::Kind kind, bool byRealtimeKit, int level) {
  PriorityOutcome outcome;
  outcome.kind = kind;
  outcome.byRealtimeKit = byRealtimeKit;
  outcome.level = level;
  return outcome;
}

}  // namespace

PriorityOutcome raiseThreadPriority(const PriorityCalls& calls) {
  PriorityOutcome outcome;
  std::string kitWhy, rrWhy, niceWhy;

  RealtimeKitLimits limits;
  const bool kit = calls.realtimeKitLimits(limits, kitWhy) == 0;
  if (kit) {
    const int priority = std::min(kAudioRealtimePriority, limits.maxRealtimePriority);
    const std::int64_t cpuUs =
        limits.rtTimeUSecMax > 0 ? std::min(kAudioRealtimeCpuUs, limits.rtTimeUSecMax) : kAudioRealtimeCpuUs;
    // RealtimeKit refuses a process without a real-time CPU limit within its own.
    if (priority <= 0) {
      kitWhy = "no real-time priority allowed";
    } else if (const int error = calls.limitRealtimeCpu(cpuUs); error != 0) {
      kitWhy = std::string("RLIMIT_RTTIME: ") + std::strerror(error);
    } else if (calls.realtimeKitMakeRealtime(priority, kitWhy) == 0) {
      return granted(PriorityOutcome::Realtime, true, priority);
    }
  }

  // The limit binds an ordinary user; a privileged process may go past a
  // limit of 0, so the usual priority is asked for then.
  const int rtprio = calls.realtimePriorityLimit();
  const int priority = rtprio > 0 ? std::min(kAudioRealtimePriority, rtprio) : kAudioRealtimePriority;
  calls.limitRealtimeCpu(kAudioRealtimeCpuUs);  // a runaway real-time thread is stopped, not the machine
  if (const int error = calls.setRealtime(priority); error == 0) {
    return granted(PriorityOutcome::Realtime, false, priority);
  } else {
    rrWhy = std::strerror(error);
  }

  if (kit) {
    const int nice = std::max(kAudioNice, limits.minNiceLevel);
    if (calls.realtimeKitMakeHighPriority(nice, kitWhy) == 0) return granted(PriorityOutcome::Nice, true, nice);
  }
  const int lowest = calls.niceLimit();
  const int nice = lowest < 0 ? std::max(kAudioNice, lowest) : kAudioNice;
  if (const int error = calls.setNice(nice); error == 0) {
    return granted(PriorityOutcome::Nice, false, nice);
  } else {
    niceWhy = std::strerror(error);
  }
  outcome.why = "RealtimeKit: " + kitWhy + "; SCHED_RR: " + rrWhy + "; nice " + std::to_string(nice) + ": " + niceWhy;
  return outcome;
}

std::string priorityNotice(const PriorityOutcome& outcome) {
  if (outcome.kind != PriorityOutcome::Normal) return "";
  return "keylark: the audio thread runs at normal priority (" + outcome.why +
         "); a busy machine may break the sound\n";
}

}  // namespace kl::platform::posix
