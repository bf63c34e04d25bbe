// Plays the speed-test text (PARIS twenty times) through the real sound
// service and audio output, and reports how true the timing is and what it
// costs: total time against the ideal 996 units, the silence added between
// characters beyond their own three units, and CPU time per second of sound.
//
//   keylark_bench_paris [tempo]        (default 140: 100 letters per minute)
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "bench/bench_clock.h"
#include "platform/app.h"

namespace {

using kl::bench::seconds;

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct Queue {
  double startFrame, endFrame, addedGapFrames;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int tempo = argc > 1 ? std::atoi(argv[1]) : 140;
  kl::platform::startPlatform(argc, argv);

  std::string text;
  for (int i = 0; i < 20; ++i) text += i ? " PARIS" : "PARIS";
  double idealUnits = 0;
  for (char c : text)
    for (const kl::VoiceNote& note : kl::notesOf(std::string(1, c), 1, 33)) idealUnits += 30.0 / note.length;

  std::vector<Queue> queues;
  kl::setSoundObserver([&queues](const kl::SoundCall& call) {
    if (call.kind == kl::SoundCall::Start) queues.push_back({call.startFrame, call.endFrame, call.addedGapFrames});
  });

  kl::OpenSound();
  kl::SetVoiceAccent(1, tempo, 255, 1, 200);
  const kl::platform::AudioFormat format = kl::soundFormat();

  const double wallStart = seconds(CLOCK_MONOTONIC);
  const double cpuStart = processCpuSeconds();
  const double mainCpuStart = seconds(CLOCK_THREAD_CPUTIME_ID);
  for (char c : text) {
    kl::settings.currentChar = std::string(1, c);
    kl::CWCODE();
  }
  const double wall = seconds(CLOCK_MONOTONIC) - wallStart;
  const double cpu = processCpuSeconds() - cpuStart;
  const double mainCpu = seconds(CLOCK_THREAD_CPUTIME_ID) - mainCpuStart;
  kl::CloseSound();
  kl::setSoundObserver({});

  const double rate = format.sampleRate;
  const double sound = (queues.back().endFrame - queues.front().startFrame) / rate;
  const double ideal = idealUnits * kl::unitSeconds(tempo);
  double gapSum = 0, gapMax = 0;
  int gaps = 0, lateCharacters = 0;
  for (size_t i = 1; i < queues.size(); ++i) {
    const double gap = std::max(queues[i].addedGapFrames, 0.0) / rate;
    gapSum += gap;
    gapMax = std::max(gapMax, gap);
    if (gap > 0) ++lateCharacters;
    ++gaps;
  }

  std::printf("output: %s, %d Hz, %d-frame buffers (%.2f ms), latency %d frames (%.2f ms)\n",
              format.silent ? "silent real-time stand-in (no device)" : "SDL2 device", format.sampleRate,
              format.bufferFrames, format.bufferFrames * 1000.0 / rate, format.latencyFrames,
              format.latencyFrames * 1000.0 / rate);
  std::printf("text: %zu characters at tempo %d (%.1f letters/min)\n", text.size(), tempo, tempo * 5.0 / 7.0);
  std::printf("ideal:            %.0f units = %.6f s\n", idealUnits, ideal);
  std::printf("sound on output:  %.6f s (first key-down to end of last character), %+.3f ms from ideal\n", sound,
              (sound - ideal) * 1000);
  std::printf("program wall time: %.6f s (first character queued to last CWCODE returned)\n", wall);
  std::printf("added gap between characters: mean %.4f ms, max %.4f ms, %d of %d characters late\n",
              gapSum / gaps * 1000, gapMax * 1000, lateCharacters, gaps);
  std::printf("CPU: %.4f s in all (%.2f ms per second of sound), program thread %.4f s, other threads %.4f s\n", cpu,
              cpu / sound * 1000, mainCpu, cpu - mainCpu);
  kl::platform::stopPlatform();
  return 0;
}
