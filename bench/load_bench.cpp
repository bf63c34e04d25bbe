// SPDX-License-Identifier: GPL-3.0-or-later
// LOAD of a large or endless file through the real open dialog, the real
// file layer and the sentence reader, in a process of its own, reporting
// the wall and CPU time it takes and the process's peak resident memory
// before and after.
//
//   keylark_bench_load lines [MiB]    a file of short comment lines (default 1024 MiB)
//   keylark_bench_load sparse [GiB]   a sparse file, a line at each end (default 8 GiB)
//   keylark_bench_load zero           a link to /dev/zero
//   keylark_bench_load pipe           a named pipe nothing writes into
//
// The files are made in $TMPDIR (or /tmp) and removed afterwards.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_clock.h"
#include "seams/app.h"
#include "seams/window.h"
#include "sentences/dataload.h"
#include "sentences/sentence_handlers.h"
#include "sentences/store.h"
#include "shell/layout.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

using kl::bench::seconds;

long peakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Answers the open dialog with `path` and any box with OK, reporting its text.
void answerDialogs(const std::string& path) {
  auto* poll = new QTimer(QCoreApplication::instance());
  QObject::connect(poll, &QTimer::timeout, poll, [path] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path));
      static_cast<QDialog*>(dialog)->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      std::printf("box: %s\n", box->text().replace('\n', " / ").toStdString().c_str());
      box->button(QMessageBox::Ok)->click();
    }
  });
  poll->start(5);
}

std::string makeFile(const std::filesystem::path& folder, const std::string& kind, double size) {
  const std::filesystem::path path = folder / (kind + ".DAT");
  if (kind == "lines") {
    std::ofstream out(path, std::ios::binary);
    out << "ONE\r\nTWO\r\n";
    std::string block;
    for (int i = 0; i < 4096; ++i) block += "@ a comment\r\n";
    const auto bytes = static_cast<std::uintmax_t>(size * 1024 * 1024);
    for (std::uintmax_t written = 0; written < bytes; written += block.size()) out << block;
    out << "THREE\r\n";
  } else if (kind == "sparse") {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string head = "FIRST\r\n", tail = "LAST\r\n";
    const auto end = static_cast<off_t>(size * 1024 * 1024 * 1024);
    if (fd < 0 || ::write(fd, head.data(), head.size()) < 0 ||
        ::pwrite(fd, tail.data(), tail.size(), end - static_cast<off_t>(tail.size())) < 0)
      std::perror("sparse file");
    ::close(fd);
  } else if (kind == "zero") {
    std::filesystem::create_symlink("/dev/zero", path);
  } else if (kind == "pipe") {
    ::mkfifo(path.c_str(), 0600);
  }
  return path.string();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("KEYLARK_AUDIO", "silent", 0);
  const std::string kind = argc > 1 ? argv[1] : "lines";
  const double size = argc > 2 ? std::atof(argv[2]) : (kind == "sparse" ? 8 : 1024);
  kl::platform::startPlatform(argc, argv);
  kl::platform::createMainWindow(kl::mainFormLayout(), kl::formMenu());
  kl::resetSentenceStore();
  kl::DATALOAD();

  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder =
      std::filesystem::path(tmp ? tmp : "/tmp") / ("keylark_bench_load_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = makeFile(folder, kind, size);
  struct stat info {};
  ::lstat(path.c_str(), &info);

  answerDialogs(path);
  const long rssBefore = peakRssKiB();
  const double wall0 = seconds(CLOCK_MONOTONIC), cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
  kl::OP_ON(kl::platform::WindowId::MainForm);
  const double wall = seconds(CLOCK_MONOTONIC) - wall0, cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;

  std::printf("file: %s (%s, %.0f MiB as named)\n", kind.c_str(), path.c_str(),
              static_cast<double>(info.st_size) / (1024.0 * 1024.0));
  std::printf("counts: %d English, %d Japanese; Text10 \"%s\"\n", kl::sentenceStore.englishCount,
              kl::sentenceStore.japaneseCount, kl::platform::getText(kl::platform::Control::Display).c_str());
  std::printf("LOAD took %.3f s wall, %.3f s CPU (dialogs included)\n", wall, cpu);
  std::printf("peak RSS: %ld KiB before LOAD, %ld KiB after (+%ld KiB)\n", rssBefore, peakRssKiB(),
              peakRssKiB() - rssBefore);
  std::filesystem::remove_all(folder);
  kl::platform::stopPlatform();
  return 0;
}
