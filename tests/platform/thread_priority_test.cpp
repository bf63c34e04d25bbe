// SPDX-License-Identifier: GPL-3.0-or-later
// The audio thread's priority request against a stand-in for RealtimeKit and
// the scheduler: what is asked for, in which order, and what is said.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix/thread_priority.h"

namespace kl::platform::posix {
namespace {

// How each way answers.
enum class Answer { Granted, Refused, Absent };

struct Scene {
  Answer kit = Answer::Absent;          // RealtimeKit's real-time request (its limits read when not absent)
  Answer kitNice = Answer::Refused;     // RealtimeKit's high-priority request
  RealtimeKitLimits limits{20, -15, 200000};
  int rtprio = 0;                       // RLIMIT_RTPRIO
  bool realtimeAllowed = false;         // sched_setscheduler
  int lowestNice = 20;                  // RLIMIT_NICE's lowest value
  bool niceAllowed = false;
  std::vector<std::string> calls;       // what was asked, in order
};
Scene scene;

int answer(Answer a, std::string& why) {
  if (a == Answer::Granted) return 0;
  why = a == Answer::Absent ? "The name org.freedesktop.RealtimeKit1 was not provided by any .service files"
                            : "Operation not permitted";
  return a == Answer::Absent ? ENOENT : EPERM;
}

const PriorityCalls fakeCalls{
    [](RealtimeKitLimits& limits, std::string& why) {
      scene.calls.push_back("kit limits");
      limits = scene.limits;
      return scene.kit == Answer::Absent ? answer(Answer::Absent, why) : 0;
    },
    [](int priority, std::string& why) {
      scene.calls.push_back("kit realtime " + std::to_string(priority));
      return answer(scene.kit, why);
    },
    [](int nice, std::string& why) {
      scene.calls.push_back("kit nice " + std::to_string(nice));
      return answer(scene.kitNice, why);
    },
    [](std::int64_t us) {
      scene.calls.push_back("rttime " + std::to_string(us));
      return 0;
    },
    [] { return scene.rtprio; },
    [](int priority) {
      scene.calls.push_back("rr " + std::to_string(priority));
      return scene.realtimeAllowed ? 0 : EPERM;
    },
    [] { return scene.lowestNice; },
    [](int nice) {
      scene.calls.push_back("nice " + std::to_string(nice));
      return scene.niceAllowed ? 0 : EACCES;
    },
};

struct Case {
  const char* name;
  Scene given;
  PriorityOutcome::Kind kind;
  bool byKit;
  int level;
  std::vector<std::string> calls;
};

class ThreadPriority : public ::testing::TestWithParam<Case> {};

TEST_P(ThreadPriority, givenWhatTheSystemAllowsWeShouldAskInOrderAndTakeTheBest) {
  const Case& c = GetParam();
  scene = c.given;
  const PriorityOutcome got = raiseThreadPriority(fakeCalls);
  EXPECT_EQ(got.kind, c.kind);
  EXPECT_EQ(got.byRealtimeKit, c.byKit);
  EXPECT_EQ(got.level, c.level);
  EXPECT_EQ(scene.calls, c.calls);
  EXPECT_EQ(priorityNotice(got), "") << "said though the thread was raised";
}

Scene with(Answer kit, RealtimeKitLimits limits, int rtprio, bool rr, Answer kitNice, int lowestNice, bool nice) {
  Scene s;
  s.kit = kit;
  s.limits = limits;
  s.rtprio = rtprio;
  s.realtimeAllowed = rr;
  s.kitNice = kitNice;
  s.lowestNice = lowestNice;
  s.niceAllowed = nice;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ThreadPriority,
    ::testing::Values(
        // RealtimeKit grants: the CPU limit is set to its ceiling first, and nothing else is asked.
        Case{"kitGranted", with(Answer::Granted, {20, -15, 200000}, 0, false, Answer::Refused, 20, false),
             PriorityOutcome::Realtime, true, 10, {"kit limits", "rttime 200000", "kit realtime 10"}},
        // A stricter RealtimeKit: its lower priority and its shorter CPU time.
        Case{"kitGrantedWithinItsLimits", with(Answer::Granted, {5, -11, 50000}, 0, false, Answer::Refused, 20, false),
             PriorityOutcome::Realtime, true, 5, {"kit limits", "rttime 50000", "kit realtime 5"}},
        // RealtimeKit refuses real time; the user's rtprio limit allows it.
        Case{"kitRefusedSchedulerGranted", with(Answer::Refused, {20, -15, 200000}, 7, true, Answer::Refused, 20, false),
             PriorityOutcome::Realtime, false, 7,
             {"kit limits", "rttime 200000", "kit realtime 10", "rttime 200000", "rr 7"}},
        // No RealtimeKit; a privileged process is not held by a limit of 0.
        Case{"kitAbsentSchedulerGranted", with(Answer::Absent, {}, 0, true, Answer::Refused, 20, false),
             PriorityOutcome::Realtime, false, 10, {"kit limits", "rttime 200000", "rr 10"}},
        // Real time refused both ways: RealtimeKit's high priority, at its lowest nice or ours.
        Case{"realtimeRefusedKitNiceGranted",
             with(Answer::Refused, {20, -5, 200000}, 0, false, Answer::Granted, 20, false), PriorityOutcome::Nice,
             true, -5, {"kit limits", "rttime 200000", "kit realtime 10", "rttime 200000", "rr 10", "kit nice -5"}},
        // No RealtimeKit, no real time: the best nice RLIMIT_NICE allows.
        Case{"kitAbsentNiceWithinLimit", with(Answer::Absent, {}, 0, false, Answer::Refused, -4, true),
             PriorityOutcome::Nice, false, -4, {"kit limits", "rttime 200000", "rr 10", "nice -4"}},
        Case{"kitAbsentNiceBeyondOurs", with(Answer::Absent, {}, 0, false, Answer::Refused, -20, true),
             PriorityOutcome::Nice, false, -11, {"kit limits", "rttime 200000", "rr 10", "nice -11"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ThreadPriorityRefused, givenEveryWayRefusedWeShouldRunNormallyAndSayWhyInOneLine) {
  scene = with(Answer::Absent, {}, 0, false, Answer::Refused, 20, false);
  const PriorityOutcome got = raiseThreadPriority(fakeCalls);
  EXPECT_EQ(got.kind, PriorityOutcome::Normal);
  EXPECT_EQ(priorityNotice(got),
            "keylark: the audio thread runs at normal priority (RealtimeKit: The name org.freedesktop.RealtimeKit1 "
            "was not provided by any .service files; SCHED_RR: Operation not permitted; nice -11: Permission "
            "denied); a busy machine may break the sound\n");
}

TEST(ThreadPriorityRefused, givenRealtimeKitRefusingBothWeShouldSayItsRefusal) {
  scene = with(Answer::Refused, {20, -15, 200000}, 0, false, Answer::Refused, 20, false);
  const PriorityOutcome got = raiseThreadPriority(fakeCalls);
  EXPECT_EQ(got.kind, PriorityOutcome::Normal);
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"kit limits", "rttime 200000", "kit realtime 10", "rttime 200000",
                                                    "rr 10", "kit nice -11", "nice -11"}));
  EXPECT_EQ(got.why, "RealtimeKit: Operation not permitted; SCHED_RR: Operation not permitted; nice -11: "
                     "Permission denied");
}

}  // namespace
}  // namespace kl::platform::posix
