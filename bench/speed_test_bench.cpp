// SPDX-License-Identifier: GPL-3.0-or-later
// The program as the user runs it, heard from a recording: the real start-up
// and main loop on the Qt window layer (offscreen) and the real audio output
// into a private PulseAudio null sink, whose monitor is recorded; the user's
// actions given through the window's own menu actions, buttons and keys.
//
//   keylark_bench_speedtest [tempo] [loaded]          "0:SPEED TEST", START
//   keylark_bench_speedtest answer [tempo] [loaded]   "5:ANSWER by typing", 12 questions answered
//   keylark_bench_speedtest beeps [tempo] [loaded]    "5:ANSWER by typing", a pass (50 questions) answered
//                                                     half wrong, every fifth first with a kana
//   keylark_bench_speedtest [tempo] key=MS             a key typed MS after START: which
//                                                     character the PAUSE box opens after
//
// tempo: 140 (100 letters/min) unless given; loaded: every core but one busy;
// also priority=normal (the audio thread not raised) and buffer=FRAMES (the
// device buffer asked for). The speed test ends in a RUN line.
//
// The speed test: the length of the twenty PARIS from the first key-down to
// the last key-up against the ideal 993 units (the test's 996 less the last
// S's 3-unit silence), dropouts, the silence added between characters, and
// the display lag: when each character appeared in the main display (its
// paint) against when its last mark ended in the recording; the CPU of the
// process (less the bench's recorder thread) from START to the closing box.
//
// ANSWER by typing: the lag from the end of each question's sound to the
// cleared display that asks for the answer, and the time from the answer's
// key to the next question's first sound.
//
// The beeps: a wrong answer's two beeps and the kana-lock beep against the
// questions' marks, told apart by pitch (the beep's 880 Hz, the tone's
// 698 Hz): the samples of beep inside a mark, and the least silence from a
// beep's end to the next mark. The answers come 0, 150 or 300 ms after the
// question is asked, so some beeps follow a question's own silence and some
// an idle output.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/keying_ideal.h"
#include "bench/keying_report.h"
#include "bench/live_audio.h"
#include "bench/two_tones.h"
#include "morse/settings.h"
#include "morse/speed_tone.h"
#include "morse/synth.h"
#include "seams/app.h"
#include "seams/audio_output.h"
#include "seams/clock.h"
#include "runtime/failure.h"
#include "seams/window.h"
#include "shell/program.h"

namespace {

using kl::bench::seconds;
using kl::bench::Stats;

constexpr double kToneHz = 698.4564628660078;  // note 33, the default tone
constexpr int kQuestions = 12;                 // answered in the ANSWER by typing run
constexpr int kAnswerDelayMs = 300;            // [ms] from the cleared display to the answer's key
constexpr int kKanaEvery = 5;                  // every fifth question is first answered with a kana
constexpr int kBeepAnswerDelaysMs[] = {0, 150, 300};  // [ms] from the cleared display to the key

template <typename T>
T* findNamed(const char* name) {
  for (QObject* root : QApplication::topLevelWidgets())
    for (T* found : root->findChildren<T*>(QString::fromLatin1(name)))
      if (!found->inherits("QMenu")) return found;
  return nullptr;
}

// Every text the main display painted, with when it was first painted:
// what the user saw, and when.
constexpr double kEarMs = 20;  // [ms] the display is as good as the ear within this

// How many of these lags lie outside ±kEarMs.
int beyondEar(const std::vector<double>& lagsMs) {
  int n = 0;
  for (double lag : lagsMs) n += std::fabs(lag) > kEarMs;
  return n;
}

struct Painted {
  std::int64_t atUs;  // [monotonicUs]
  QString text;
};

class PaintWatch : public QObject {
 public:
  std::vector<Painted> painted;
  std::function<void(const QString&)> onNewText;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const QString text = static_cast<QLabel*>(watched)->text();
      if (painted.empty() || painted.back().text != text) {
        painted.push_back({kl::platform::monotonicUs(), text});
        if (onNewText) onNewText(text);
      }
    }
    return false;
  }
};

void typeKey(int key, const QString& text) {
  QWidget* client = findNamed<QWidget>("MainFormClient");
  if (!client) return;
  client->activateWindow();
  client->setFocus(Qt::OtherFocusReason);
  QApplication::sendEvent(client, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
}

// The characters of a recording: runs of marks closer than two units.
std::vector<std::pair<size_t, size_t>> characterMarks(const kl::live::Keying& keying, double unitFrames) {
  std::vector<std::pair<size_t, size_t>> characters;  // first and last mark
  for (size_t m = 0; m < keying.down.size(); ++m)
    if (m == 0 || keying.down[m] - keying.up[m - 1] > 2 * unitFrames)
      characters.push_back({m, m});
    else
      characters.back().second = m;
  return characters;
}

// Set by main for the report.
double startClickedS = 0;        // [s, CLOCK_MONOTONIC]
double keyTypedS = 0;            // the key of key=MS; 0 none
int shownAtPauseBox = -1;        // characters in the main display when the PAUSE box opened
double cpuPercent = 0;

void reportSpeedTest(const kl::live::Recorder& recorder, const std::vector<Painted>& painted, int tempo) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += i ? " PARIS" : "PARIS";
  const kl::bench::Ideal ideal = kl::bench::idealOf(text);
  const double unit = kl::unitSeconds(tempo);
  const int rate = kl::live::kRecordRate;
  const kl::live::Keying keying = kl::live::measureKeying(recorder.samples, kToneHz, rate);
  if (!kl::bench::reportMarksAndLength(keying, ideal, unit, rate, "993 units = ")) return;
  const size_t marks = keying.down.size();
  Stats addedGap, lag;
  std::vector<double> lags;
  for (size_t m = 0; m + 1 < marks; ++m)
    if (ideal.endsCharacter[m])
      addedGap.add(((keying.down[m + 1] - keying.up[m]) / rate - ideal.gapsAfter[m] * unit) * 1000);
  // A character appeared with the first paint of the text up to it.
  int missing = 0;
  for (size_t m = 0; m < marks; ++m) {
    if (m + 1 < marks && !ideal.endsCharacter[m]) continue;
    const size_t c = static_cast<size_t>(ideal.characterOfMark[m]);
    const QString upTo = QString::fromLatin1(text.substr(0, c + 1).c_str());
    const double heardUs = static_cast<double>(kl::live::playedAtUs(recorder, keying.up[m]));
    bool found = false;
    for (const Painted& p : painted)
      if (p.text.startsWith(upTo)) {
        lag.add((static_cast<double>(p.atUs) - heardUs) / 1000);
        lags.push_back((static_cast<double>(p.atUs) - heardUs) / 1000);
        found = true;
        break;
      }
    if (!found) ++missing;
  }
  std::printf("added gap between characters: mean %+.3f ms, max %+.3f ms (%d gaps)\n", addedGap.mean(), addedGap.max,
              addedGap.n);
  std::printf("display lag (painted in the main display - last mark ended in the recording): mean %+.1f ms, "
              "%+.1f .. %+.1f ms (%d characters, %d beyond ±%.0f ms%s)\n",
              lag.mean(), lag.min, lag.max, lag.n, beyondEar(lags), kEarMs, missing ? ", SOME NEVER PAINTED" : "");
  const double firstMarkMs = (static_cast<double>(kl::live::playedAtUs(recorder, keying.down.front())) - startClickedS * 1e6) / 1000;
  std::printf("START clicked to the first mark heard: %.1f ms\n", firstMarkMs);
  if (keyTypedS > 0) {
    // The character being heard when the key came: the last one whose first mark had begun.
    int heard = -1;
    for (size_t m = 0; m < marks; ++m)
      if (static_cast<double>(kl::live::playedAtUs(recorder, keying.down[m])) <= keyTypedS * 1e6)
        heard = ideal.characterOfMark[m];
    std::printf("key typed %.0f ms after START while character %d was heard; the PAUSE box opened after %d characters "
                "were shown: %d late\n",
                (keyTypedS - startClickedS) * 1000, heard + 1, shownAtPauseBox, shownAtPauseBox - (heard + 1));
  }
  std::printf("RUN tempo=%d length=%+.4f%% added=%+.3f/%+.3fms lag=%+.1f..%+.1fms last=%+.1fms beyond=%d first=%.1fms "
              "cpu=%.2f%% margin=%.1fms underflows=%d load=%.1f\n",
              tempo, (keying.up.back() - keying.down.front()) / rate / (993 * unit) * 100 - 100, addedGap.mean(),
              addedGap.max, lag.min, lag.max, lags.empty() ? 0.0 : lags.back(), beyondEar(lags), firstMarkMs,
              cpuPercent, static_cast<double>(kl::platform::audioLeastHeldUs()) / 1000,
              kl::platform::audioServerUnderflows(), kl::live::loadAverage());
}

void reportAnswers(const kl::live::Recorder& recorder, const std::vector<std::int64_t>& blankUs,
                   const std::vector<std::int64_t>& keyUs, int tempo) {
  const int rate = kl::live::kRecordRate;
  const kl::live::Keying keying = kl::live::measureKeying(recorder.samples, kToneHz, rate);
  if (keying.up.size() != keying.down.size()) return;
  const auto characters = characterMarks(keying, kl::unitSeconds(tempo) * rate);
  std::printf("questions: %zu heard, %zu asked on the display, %zu answered\n", characters.size(), blankUs.size(),
              keyUs.size());
  if (characters.size() != blankUs.size()) {
    std::printf("  <-- the questions heard and shown differ: no figures\n");
    return;
  }
  Stats lag, response;
  std::vector<double> lags;
  for (size_t k = 0; k < characters.size(); ++k) {
    lags.push_back(static_cast<double>(blankUs[k] - kl::live::playedAtUs(recorder, keying.up[characters[k].second])) / 1000);
    lag.add(lags.back());
    if (k < keyUs.size() && k + 1 < characters.size())
      response.add(static_cast<double>(kl::live::playedAtUs(recorder, keying.down[characters[k + 1].first]) - keyUs[k]) / 1000);
  }
  std::printf("display lag (question asked on the display - its last mark ended in the recording): mean %+.1f ms, "
              "%+.1f .. %+.1f ms (%d beyond ±%.0f ms)\n", lag.mean(), lag.min, lag.max, beyondEar(lags), kEarMs);
  std::printf("answer's key to the next question's first sound: mean %.1f ms, %.1f .. %.1f ms\n", response.mean(),
              response.min, response.max);
}

// The beeps against the questions' marks (see the top of the file).
void reportBeeps(const kl::live::Recorder& recorder, int tempo, int beepsGiven) {
  const int rate = kl::live::kRecordRate;
  const double beepHz = kl::platform::kBeepHz;
  const std::vector<double> tone = kl::bench::envelopeBlindTo(recorder.samples, kToneHz, beepHz, rate);
  const std::vector<double> beep = kl::bench::envelopeBlindTo(recorder.samples, beepHz, kToneHz, rate);
  const double tonePeak = tone.empty() ? 0 : *std::max_element(tone.begin(), tone.end());
  const double beepPeak = beep.empty() ? 0 : *std::max_element(beep.begin(), beep.end());
  const std::vector<kl::bench::Run> marks = kl::bench::runsAbove(tone, tonePeak / 2);
  const std::vector<kl::bench::Run> beeps = kl::bench::runsAbove(beep, beepPeak / 2);
  // Inside a mark, where the envelope's window sees nothing of its edges, the
  // beep's envelope is zero unless a beep sounds: count the samples above a
  // tenth of the beep's peak there.
  const long margin = std::lround(rate / std::fabs(beepHz - kToneHz) + kl::rampFrames(rate) / 2) + 1;
  long inside = 0, overlapping = 0;
  for (const kl::bench::Run& m : marks) {
    for (long i = m.first + margin; i <= m.last - margin; ++i) inside += beep[static_cast<std::size_t>(i)] >= beepPeak / 10;
    for (long i = m.first; i <= m.last; ++i) overlapping += beep[static_cast<std::size_t>(i)] >= beepPeak / 2;
  }
  // From the end of each beep that a mark follows (the second of a pair) to
  // that mark's start (half-amplitude points).
  const double unitFrames = kl::unitSeconds(tempo) * rate;
  Stats silenceUnits;
  std::size_t next = 0;
  for (std::size_t b = 0; b < beeps.size(); ++b) {
    while (next < marks.size() && marks[next].first <= beeps[b].last) ++next;
    if (next == marks.size() || (b + 1 < beeps.size() && beeps[b + 1].first < marks[next].first)) continue;
    silenceUnits.add(static_cast<double>(marks[next].first - beeps[b].last) / unitFrames);
  }
  std::printf("marks heard: %zu; beeps given: %d, heard: %zu\n", marks.size(), beepsGiven, beeps.size());
  std::printf("beep samples inside question marks: %ld (beep envelope above 10 %% of its peak, marks' interiors); "
              "above half its peak anywhere inside a mark: %ld\n", inside, overlapping);
  if (silenceUnits.n > 0)
    std::printf("silence from a beep's end to the next mark: least %.3f units (%.1f ms), mean %.3f units (%d beeps before a mark)\n",
                silenceUnits.min, silenceUnits.min * unitFrames * 1000 / rate, silenceUnits.mean(), silenceUnits.n);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("KEYLARK_AUDIO");
  bool answer = false, beeps = false, loaded = false;
  int tempo = 140, keyMs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "answer")
      answer = true;
    else if (arg == "beeps")
      beeps = true;
    else if (arg == "priority=normal")
      kl::platform::setAudioPriorityAsked(false);
    else if (arg.rfind("buffer=", 0) == 0)
      kl::platform::setAudioDeviceBufferFrames(std::atoi(argv[i] + 7));
    else if (arg.rfind("key=", 0) == 0)
      keyMs = std::atoi(argv[i] + 4);
    else if (arg == "loaded")
      loaded = true;
    else
      tempo = std::atoi(argv[i]);
  }
  kl::live::PrivateServer server;
  kl::live::Recorder recorder;
  std::string why;
  if (!kl::live::startRecordedServer(server, recorder, why)) {
    std::printf("cannot measure: %s\n", why.c_str());
    return 1;
  }
  kl::live::Load load;
  if (loaded) load = kl::live::startLoad();

  kl::platform::startPlatform(argc, argv);
  double startClicked = 0, boxShown = 0, cpuAtStart = 0, cpuAtBox = 0, threadAtStart = 0, threadAtBox = 0;
  double recorderAtStart = 0, recorderAtBox = 0, serverAtStart = 0, serverAtBox = 0;
  std::vector<std::int64_t> blankUs, keyUs;
  int answered = 0, beepsGiven = 0;
  bool kanaGiven = false;  // the question now asked has had its kana
  PaintWatch watch;
  int exitCode = 0;
  try {
    kl::startUp();
    kl::settings.tempo = static_cast<std::int16_t>(tempo);
    kl::SPEED();
    if (auto* display = findNamed<QLabel>("Text10")) display->installEventFilter(&watch);
    if (beeps) {
      QTimer::singleShot(1000, [] {
        if (QAction* lesson = findNamed<QAction>("CHK")) lesson->trigger();
      });
      // Each question (and each replay after a kana) asks with a cleared
      // display: a kana first for every fifth question, then the right key
      // or, for every other question, a wrong one; Enter at the score (a
      // pass is 50 questions, fewer below about 50 letters/min).
      watch.onNewText = [&](const QString& text) {
        if (text.contains(QStringLiteral("letters OK of"))) {
          QTimer::singleShot(2000, [] { typeKey(Qt::Key_Return, QStringLiteral("\r")); });
          QTimer::singleShot(3500, [] { kl::platform::closeWindow(kl::platform::WindowId::MainForm); });
          return;
        }
        if (text != QStringLiteral("  ")) return;
        const int delayMs = kBeepAnswerDelaysMs[blankUs.size() % std::size(kBeepAnswerDelaysMs)];
        blankUs.push_back(kl::platform::monotonicUs());
        QTimer::singleShot(delayMs, [&] {
          const QString question = QString::fromLatin1(kl::settings.currentChar.c_str());
          if (question.isEmpty()) return;
          if (answered % kKanaEvery == kKanaEvery - 1 && !kanaGiven) {
            kanaGiven = true;
            ++beepsGiven;
            typeKey(0, QStringLiteral("ｱ"));
            return;
          }
          kanaGiven = false;
          const bool wrong = answered % 2 == 1;
          const QChar typed = wrong ? QChar(question.at(0) == u'Q' ? u'Z' : u'Q') : question.at(0);
          beepsGiven += wrong ? 2 : 0;
          typeKey(typed.unicode(), QString(typed).toLower());
          ++answered;
        });
      };
    } else if (!answer) {
      QTimer::singleShot(1000, [] {
        if (QAction* test = findNamed<QAction>("TEST")) test->trigger();
      });
      QTimer::singleShot(1500, [&] {
        cpuAtStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
        threadAtStart = seconds(CLOCK_THREAD_CPUTIME_ID);
        recorderAtStart = kl::live::recorderCpuSeconds(recorder);
        serverAtStart = kl::live::serverCpuSeconds(server);
        startClicked = seconds(CLOCK_MONOTONIC);
        startClickedS = startClicked;
        kl::platform::resetAudioLeastHeld();
        if (auto* start = findNamed<QAbstractButton>("Button1")) start->click();
      });
      if (keyMs > 0)
        QTimer::singleShot(1500 + keyMs, [&] {
          keyTypedS = seconds(CLOCK_MONOTONIC);
          typeKey(Qt::Key_A, QStringLiteral("a"));
        });
      // The closing "PAUSE" box: note when it appears, then close it and the window.
      auto* boxWatch = new QTimer;
      QObject::connect(boxWatch, &QTimer::timeout, [&, boxWatch] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || boxShown != 0) return;
        if (keyTypedS > 0 && shownAtPauseBox < 0) {
          // The box of the key: how far the display had come, then on with the play.
          const std::string shown = kl::platform::getText(kl::platform::Control::Display);
          // The speed test shows every character, blanks too; a blank after
          // the last letter shows nothing (its display write comes with the
          // letter's), so the count is of what is seen.
          shownAtPauseBox = static_cast<int>(shown.find_last_not_of(' ') + 1);
          box->accept();
          return;
        }
        boxShown = seconds(CLOCK_MONOTONIC);
        cpuAtBox = seconds(CLOCK_PROCESS_CPUTIME_ID);
        threadAtBox = seconds(CLOCK_THREAD_CPUTIME_ID);
        recorderAtBox = kl::live::recorderCpuSeconds(recorder);
        serverAtBox = kl::live::serverCpuSeconds(server);
        boxWatch->stop();
        QTimer::singleShot(300, box, [box] { box->accept(); });
        QTimer::singleShot(1300, [] { kl::platform::closeWindow(kl::platform::WindowId::MainForm); });
      });
      boxWatch->start(50);
    } else {
      QTimer::singleShot(1000, [] {
        if (QAction* lesson = findNamed<QAction>("CHK")) lesson->trigger();
      });
      // Each question asks for its answer with a cleared display ("  "):
      // the right key a moment later, Enter after the last.
      watch.onNewText = [&](const QString& text) {
        if (text != QStringLiteral("  ")) return;
        blankUs.push_back(kl::platform::monotonicUs());
        QTimer::singleShot(kAnswerDelayMs, [&] {
          if (keyUs.size() < static_cast<size_t>(kQuestions)) {
            const QString question = QString::fromLatin1(kl::settings.currentChar.c_str());
            keyUs.push_back(kl::platform::monotonicUs());
            typeKey(question.isEmpty() ? 0 : question.at(0).unicode(), question.toLower());
          } else {
            typeKey(Qt::Key_Return, QStringLiteral("\r"));
            QTimer::singleShot(1500, [] { kl::platform::closeWindow(kl::platform::WindowId::MainForm); });
          }
        });
      };
    }
    kl::mainFlow();
  } catch (const kl::ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  kl::platform::stopPlatform();
  kl::live::stopLoad(load);
  kl::live::stopRecording(recorder);
  kl::live::removePrivateServer(server);

  std::printf("tempo %d (%.1f letters/min), %s; output: PulseAudio (private null sink)\n", tempo, tempo * 5.0 / 7.0,
              loaded ? "every core but one busy" : "idle machine");
  if (beeps) {
    std::printf("\"5:ANSWER by typing\": %d questions answered, half wrong, every %dth first with a kana\n", answered,
                kKanaEvery);
    reportBeeps(recorder, tempo, beepsGiven);
  } else if (!answer) {
    const double playS = boxShown - startClicked;
    std::printf("START clicked to the closing box: %.3f s\n", playS);
    const double cpu = cpuAtBox - cpuAtStart - (recorderAtBox - recorderAtStart);
    cpuPercent = cpu / playS * 100;
    std::printf("CPU while playing: KEYLARK %.3f s = %.2f %% of one core (program thread %.3f s = %.2f %%), "
                "sound server %.3f s = %.2f %%\n",
                cpu, cpu / playS * 100, threadAtBox - threadAtStart, (threadAtBox - threadAtStart) / playS * 100,
                serverAtBox - serverAtStart, (serverAtBox - serverAtStart) / playS * 100);
    reportSpeedTest(recorder, watch.painted, tempo);
  } else {
    reportAnswers(recorder, blankUs, keyUs, tempo);
  }
  return exitCode;
}
