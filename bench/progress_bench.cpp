// SPDX-License-Identifier: GPL-3.0-or-later
// Times what a user waits for when VER > PROGRESS opens over a full record:
// from the start of the handler's work (the record opened, its figures
// read, the view built) until the Qt window stands painted (a grab renders
// every widget and the chart once), on the offscreen platform.
//
//   keylark_bench_progress [answers] [folder] [sends]
//   (default 100000 answers, the system's temporary folder, no sends; with
//   sends, as many characters sent on the key over 365 days, for the SENDING part)
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/record_fill.h"
#include "seams/app.h"
#include "seams/progress_window.h"
#include "runtime/runtime.h"
#include "seams/window.h"
#include "record/recorder.h"
#include "record/send_store.h"
#include "shell/layout.h"
#include "shell/progress_on.h"
#include "shell/progress_sending.h"

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

QWidget* progressWidget() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("ProgressWindow") && w->isVisible()) return w;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("KEYLARK_AUDIO", "silent", 0);
  const int answers = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::filesystem::path base = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("keylark-bench-progress-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  kl::recorder.path = (folder / "keylark.db").string();
  {
    kl::RecordDb db = kl::openRecord(kl::recorder.path);
    kl::bench::fillRecord(db.get(), answers);
    const int sends = argc > 3 ? std::atoi(argv[3]) : 0;
    std::vector<kl::SentCharacter> sent(static_cast<std::size_t>(std::max(0, sends)));
    for (std::size_t i = 0; i < sent.size(); ++i) {
      kl::SentCharacter& s = sent[i];
      char at[32];
      std::snprintf(at, sizeof at, "2026-%02zu-%02zu 19:00:00", 1 + i % 12, 1 + i % 28);
      s.sentAt = at;
      s.intended = static_cast<std::uint8_t>('A' + i % 26);
      s.right = i % 13 != 0;
      s.decoded = s.right ? std::string(1, static_cast<char>(s.intended)) : std::string("E");
      s.marksUnits = {1.02, 2.97, 1.1};
      s.gapsUnits = {0.95, 1.04};
      s.lettersPerMinute = 90 + static_cast<double>(i % 20);
    }
    if (!sent.empty()) kl::addSentCharacters(db.get(), sent);
    std::printf("record: %d answers, %d characters sent\n", answers, sends);
    for (int run = 0; run < 3; ++run) {
      const double start = nowMs();
      const kl::platform::ProgressSending part = kl::progressSending(db.get(), 1);
      std::printf("the SENDING part read: %.2f ms (%zu characters, %zu days)\n", nowMs() - start,
                  part.characters.size(), part.days.size());
    }
  }

  kl::platform::startPlatform(argc, argv);
  kl::platform::createMainWindow(kl::mainFormLayout(), kl::formMenu());
  kl::platform::showMaximized(kl::platform::WindowId::MainForm);
  QApplication::processEvents();

  const char* names[] = {"today", "last 7 days", "all"};
  for (int period : {kl::platform::periodToday, kl::platform::periodLast7Days, kl::platform::periodAll}) {
    std::vector<double> ms;
    int shown = 0;
    for (int run = 0; run < 11; ++run) {
      const double start = nowMs();
      std::string keys;
      const kl::platform::ProgressView view = kl::progressView(1, period, "", &keys);
      kl::platform::showProgressWindow(view);
      QApplication::processEvents();
      if (QWidget* w = progressWidget()) w->grab();
      ms.push_back(nowMs() - start);
      shown = view.answers;
      kl::platform::closeProgressWindow();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QApplication::processEvents();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("progress window, %-11s: median %7.2f ms, max %7.2f ms  (%d answers shown)\n", names[period],
                ms[ms.size() / 2], ms.back(), shown);
  }
  kl::platform::stopPlatform();
  std::filesystem::remove_all(folder);
  return 0;
}
