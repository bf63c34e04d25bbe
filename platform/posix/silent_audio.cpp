#include "platform/posix/silent_audio.h"

#include <time.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace kl::platform::posix {
namespace {

std::thread worker;
std::atomic<bool> running{false};

constexpr std::int64_t kNsPerS = 1000000000;
constexpr std::int64_t kCatchUpLimitNs = 100000000;  // behind by more than this: start the schedule afresh [ns]

std::int64_t nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * kNsPerS + t.tv_nsec;
}

void sleepUntil(std::int64_t deadlineNs) {
  timespec t{static_cast<time_t>(deadlineNs / kNsPerS), static_cast<long>(deadlineNs % kNsPerS)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}

void run(AudioFill fill, void* user, AudioFormat format) {
  std::vector<float> buffer(static_cast<size_t>(format.bufferFrames));
  std::int64_t played = 0;    // frames handed to the (absent) speaker
  std::int64_t baseNs = nowNs();
  std::int64_t baseFrame = 0;  // the frame due at baseNs
  while (running.load()) {
    fill(buffer.data(), format.bufferFrames, played, user);
    played += format.bufferFrames;
    // Absolute deadlines: the frame count follows the clock without drift.
    std::int64_t deadline = baseNs + (played - baseFrame) * kNsPerS / format.sampleRate;
    const std::int64_t now = nowNs();
    if (now - deadline > kCatchUpLimitNs) {
      // The machine was suspended or stalled: go on from now, without a burst.
      baseNs = now;
      baseFrame = played;
      deadline = now;
    }
    sleepUntil(deadline);
  }
}

}  // namespace

void startSilentOutput(AudioFill fill, void* user, const AudioFormat& format) {
  if (running.exchange(true)) return;
  worker = std::thread(run, fill, user, format);
}

void stopSilentOutput() {
  if (!running.exchange(false)) return;
  if (worker.joinable()) worker.join();
}

}  // namespace kl::platform::posix
