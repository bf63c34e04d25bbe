// SPDX-License-Identifier: GPL-3.0-or-later
// A minimal window for bench/sidetone_latency.py: Space is a straight key.
// Its events are timed by their own stamps (platform/qt/key_event_time.h) and
// handed to the key's edge receiver, which sounds them through the sidetone
// output: by default a plain fill of this probe's own that follows the key,
// with `sidetone` the program's own sidetone (morse/sidetone.h).
//
// Every edge is said on standard output as it is handled:
//   edge down|up SERVER_MS AT_US HANDLED_US
// (the event's stamp, its time on monotonicUs's clock, and when the window
// got to it), after one line "ready RATE silent|device AHEAD_FRAMES" once the
// output runs (the device's buffer).
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "morse/sidetone.h"
#include "platform/qt/key_event_time.h"
#include "seams/clock.h"
#include "seams/key_input.h"
#include "seams/sidetone_output.h"

namespace {

constexpr double kToneHz = 600;        // [Hz]
constexpr double kEdgeSeconds = 0.005; // raised-cosine rise and fall [s]
constexpr float kLevel = 0.5f;         // of full scale

// The probe's own sidetone: the key as the receiver last left it, and the
// fill's envelope following it.
std::atomic<bool> keyDown{false};

struct ProbeTone {
  int rate = 48000;
  double level = 0;   // 0..1 of kLevel, the envelope now
  double phase = 0;   // [cycles]
};
ProbeTone tone;

void takeEdge(const kl::platform::KeyEdge& edge, void*) { keyDown.store(edge.down); }

// The envelope moves from 0 to 1 (or back) as a raised cosine over the edge,
// starting at the first sample after the fill saw the key move.
bool probeFill(float* out, int frames, std::int64_t, void*) {
  const double step = 1.0 / (kEdgeSeconds * tone.rate);
  const bool down = keyDown.load();
  for (int i = 0; i < frames; ++i) {
    // `level` walks in a straight line; the cosine shapes it.
    tone.level = down ? std::min(1.0, tone.level + step) : std::max(0.0, tone.level - step);
    const double shaped = 0.5 - 0.5 * std::cos(std::numbers::pi * tone.level);
    out[i] = static_cast<float>(kLevel * shaped * std::sin(2 * std::numbers::pi * tone.phase));
    tone.phase += kToneHz / tone.rate;
    tone.phase -= std::floor(tone.phase);
  }
  // Idle once the key is up and the tone has fallen.
  return down || tone.level > 0;
}

class Probe : public QWidget {
 protected:
  void keyPressEvent(QKeyEvent* event) override { edge(event, true); }
  void keyReleaseEvent(QKeyEvent* event) override { edge(event, false); }

 private:
  void edge(QKeyEvent* event, bool down) {
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) return QWidget::keyPressEvent(event);
    const std::int64_t handledUs = kl::platform::monotonicUs();
    const std::int64_t atUs = kl::platform::qt::keyEventTimeUs(*event);
    kl::platform::handKeyEdge({kl::platform::KeyContact::Straight, down, atUs, kl::platform::KeySource::Keyboard});
    std::printf("edge %s %llu %lld %lld\n", down ? "down" : "up", static_cast<unsigned long long>(event->timestamp()),
                static_cast<long long>(atUs), static_cast<long long>(handledUs));
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool programsSidetone = argc > 1 && std::strcmp(argv[1], "sidetone") == 0;
  QApplication app(argc, argv);
  Probe window;
  window.setWindowTitle("sidetone probe");
  window.resize(200, 100);
  window.show();
  if (programsSidetone) kl::startSidetone(kl::SidetoneSetup{});
  else kl::platform::setKeyEdgeReceiver(takeEdge, nullptr);
  // Started by the sidetone already, the output keeps its source and tells
  // its format.
  const kl::platform::AudioFormat format = kl::platform::startSidetoneOutput(probeFill, nullptr);
  tone.rate = format.sampleRate;
  std::printf("ready %d %s %d\n", format.sampleRate, format.silent ? "silent" : "device", format.aheadFrames);
  std::fflush(stdout);
  const int result = app.exec();
  if (programsSidetone) kl::stopSidetone();
  else kl::platform::stopSidetoneOutput();
  return result;
}
