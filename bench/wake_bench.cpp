// SPDX-License-Identifier: GPL-3.0-or-later
// How late this machine wakes a thread that asked to be woken: one thread
// pinned to each core named, sleeping to an absolute deadline every
// PERIOD_MS and doing nothing else. What a thread that plays or paints on
// time can at best expect, under whatever load the caller makes
// (bench/loaded_runs.sh), at real-time priority or at the ordinary one.
//
//   keylark_bench_wake SECONDS fifo|other PERIOD_MS CORE [CORE ...]
//
// fifo: SCHED_FIFO 10 (as the audio thread asks for, granted as root);
// other: the ordinary policy, as the program thread runs. Per core: the
// worst wake and how many wakes were more than 5, 10, 20, 40 and 80 ms late.
//
// Keep the wakes few (a period of 10 ms, a core or two): in a virtual
// machine every wake is a timer interrupt the host must deliver, and a
// wake every millisecond on every core was seen to make the sound server
// itself stall for a second.
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::array<long, 5> kLateMs = {5, 10, 20, 40, 80};  // [ms]

struct Core {
  int cpu = 0;
  long long wakes = 0;
  long long worstNs = 0;
  std::array<long long, kLateMs.size()> late{};
  std::string why;  // empty when the thread got what it asked for
};

long long nanoseconds(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

void watch(Core& core, bool fifo, double seconds, long periodNs) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core.cpu, &set);
  if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) core.why = "no such core";
  if (fifo) {
    sched_param param{};
    param.sched_priority = 10;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) core.why = "SCHED_FIFO refused";
  }
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  const long long endNs = nanoseconds(next) + static_cast<long long>(seconds * 1e9);
  for (;;) {
    next.tv_sec += periodNs / 1000000000;
    next.tv_nsec += periodNs % 1000000000;
    if (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long lateNs = nanoseconds(now) - nanoseconds(next);
    ++core.wakes;
    if (lateNs > core.worstNs) core.worstNs = lateNs;
    for (std::size_t i = 0; i < kLateMs.size(); ++i)
      if (lateNs > kLateMs[i] * 1000000) ++core.late[i];
    // A late wake is not made up for with a burst of wakes: the next
    // deadline is a period after this one.
    if (lateNs > periodNs) next = now;
    if (nanoseconds(now) >= endNs) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (std::strcmp(argv[2], "fifo") != 0 && std::strcmp(argv[2], "other") != 0)) {
    std::fprintf(stderr, "usage: %s SECONDS fifo|other PERIOD_MS CORE [CORE ...]\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  const bool fifo = std::strcmp(argv[2], "fifo") == 0;
  const long periodNs = std::atol(argv[3]) * 1000000L;
  if (periodNs <= 0) {
    std::fprintf(stderr, "%s: PERIOD_MS is a whole number of milliseconds above 0\n", argv[0]);
    return 2;
  }
  std::vector<Core> cores(static_cast<std::size_t>(argc - 4));
  for (std::size_t i = 0; i < cores.size(); ++i) cores[i].cpu = std::atoi(argv[i + 4]);
  std::vector<std::thread> threads;
  for (Core& core : cores) threads.emplace_back(watch, std::ref(core), fifo, seconds, periodNs);
  for (std::thread& thread : threads) thread.join();
  long long worstNs = 0;
  for (const Core& core : cores) {
    std::printf("core %d (%s%s): %lld wakes, worst %.1f ms late; late by more than", core.cpu, fifo ? "SCHED_FIFO 10" : "ordinary",
                core.why.empty() ? "" : (", " + core.why).c_str(), core.wakes, core.worstNs / 1e6);
    for (std::size_t i = 0; i < kLateMs.size(); ++i) std::printf(" %ld ms: %lld;", kLateMs[i], core.late[i]);
    std::printf("\n");
    if (core.worstNs > worstNs) worstNs = core.worstNs;
  }
  std::printf("WAKE policy=%s cores=%zu period=%ldms seconds=%g worst=%.1fms\n", fifo ? "fifo" : "other", cores.size(),
              periodNs / 1000000L, seconds, worstNs / 1e6);
  return 0;
}
