// The speed test as the user runs it: the real start-up and main loop on the
// Qt window layer and the real audio output; "0:SPEED TEST" chosen from the
// menu and START clicked through their widgets. Prints when the play began
// and when its closing box appeared (monotonic clock) and the CPU time the
// process used in between; speed_test_recorded.py measures the sound from a
// recording of what the output actually played.
//
//   keylark_bench_speedtest [tempo]     (default 140: 100 letters per minute)
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_clock.h"
#include "morse/settings.h"
#include "morse/speed_tone.h"
#include "platform/app.h"
#include "platform/failure.h"
#include "platform/window.h"
#include "shell/program.h"

namespace {

using kl::bench::seconds;

template <typename T>
T* findNamed(const char* name) {
  for (QObject* root : QApplication::topLevelWidgets())
    for (T* found : root->findChildren<T*>(QString::fromLatin1(name)))
      if (!found->inherits("QMenu")) return found;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const int tempo = argc > 1 ? std::atoi(argv[1]) : 140;
  kl::platform::startPlatform(argc, argv);
  double startClicked = 0, boxShown = 0, cpuAtStart = 0, cpuAtBox = 0, threadAtStart = 0, threadAtBox = 0;
  int exitCode = 0;
  try {
    kl::startUp();
    kl::settings.tempo = static_cast<std::int16_t>(tempo);
    kl::SPEED();
    // The user's actions, given through the window layer while the main loop waits.
    QTimer::singleShot(1000, [] {
      if (QAction* test = findNamed<QAction>("TEST")) test->trigger();
    });
    QTimer::singleShot(1500, [&] {
      cpuAtStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
      threadAtStart = seconds(CLOCK_THREAD_CPUTIME_ID);
      startClicked = seconds(CLOCK_MONOTONIC);
      if (auto* start = findNamed<QAbstractButton>("Button1")) start->click();
    });
    // The closing "PAUSE" box: note when it appears, then close it and the window.
    auto* watch = new QTimer;
    QObject::connect(watch, &QTimer::timeout, [&, watch] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || boxShown != 0) return;
      boxShown = seconds(CLOCK_MONOTONIC);
      cpuAtBox = seconds(CLOCK_PROCESS_CPUTIME_ID);
      threadAtBox = seconds(CLOCK_THREAD_CPUTIME_ID);
      watch->stop();
      QTimer::singleShot(300, box, [box] { box->accept(); });
      QTimer::singleShot(800, [] { kl::platform::closeWindow(kl::platform::WindowId::MainForm); });
    });
    watch->start(50);
    kl::mainFlow();
  } catch (const kl::ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  std::printf("tempo %d (%.1f letters/min)\n", tempo, tempo * 5.0 / 7.0);
  std::printf("start clicked %.6f, box shown %.6f [monotonic s]: %.3f s\n", startClicked, boxShown,
              boxShown - startClicked);
  std::printf("CPU of the process from START to the box: %.4f s = %.2f %% of one core\n", cpuAtBox - cpuAtStart,
              (cpuAtBox - cpuAtStart) / (boxShown - startClicked) * 100);
  std::printf("of which the program thread (window layer and core): %.4f s = %.2f %% of one core\n",
              threadAtBox - threadAtStart, (threadAtBox - threadAtStart) / (boxShown - startClicked) * 100);
  kl::platform::stopPlatform();
  return exitCode;
}
