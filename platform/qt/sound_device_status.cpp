// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's status bar says when the Morse plays silently because no
// sound device could be opened or the device was lost, until sound is back.
// The news comes from the audio thread and is posted to the window's own.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>
#include <QStatusBar>
#include <atomic>

#include "seams/audio_output.h"
#include "platform/qt/window_internal.h"

namespace kl::platform::qt {
namespace {

std::atomic<SoundDeviceState> latest{SoundDeviceState::Playing};
QPointer<QLabel> label;

QString captionOf(SoundDeviceState state) {
  switch (state) {
    case SoundDeviceState::Missing:
      return QStringLiteral("No sound device: the Morse plays silently");
    case SoundDeviceState::Lost:
      return QStringLiteral("Sound device lost: the Morse plays on silently");
    case SoundDeviceState::Playing:
      break;
  }
  return {};
}

void showLatest() {
  if (!label) return;
  const QString caption = captionOf(latest.load());
  label->setText(caption);
  label->setVisible(!caption.isEmpty());
}

// On the audio thread: only hands the news on.
void deviceStateChanged(SoundDeviceState state) {
  latest.store(state);
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, &showLatest, Qt::QueuedConnection);
}

}  // namespace

void watchSoundDevice(QStatusBar* bar) {
  label = new QLabel(bar);
  label->setObjectName(QStringLiteral("SoundDevice"));
  label->setTextFormat(Qt::PlainText);
  label->setAccessibleDescription(QStringLiteral("sound device"));
  bar->addWidget(label, 1);
  setSoundDeviceWatcher(deviceStateChanged);
  showLatest();
}

}  // namespace kl::platform::qt
