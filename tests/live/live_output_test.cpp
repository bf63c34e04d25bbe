// SPDX-License-Identifier: GPL-3.0-or-later
// The real audio output into a private PulseAudio null sink, recorded by
// parec and checked with the tests' own decoder: what a user would hear,
// with and without a loaded machine, across a lost server and an idle pause.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench/live_audio.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "seams/app.h"
#include "seams/audio_output.h"
#include "seams/clock.h"
#include "runtime/runtime.h"
#include "seams/window.h"
#include "shell/layout.h"
#include "tests/export/morse_decoder.h"

namespace kl {
namespace {

constexpr int kTempo = 253;  // 181 letters per minute: a short test
constexpr double kToneHz = 698.4564628660078;  // note 33

// Units from the first key-down to the last key-up of a text.
double keyedUnits(const std::string& text) {
  std::vector<VoiceNote> notes;
  for (char c : text)
    for (const VoiceNote& n : notesOf(std::string(1, c), 1, 33)) notes.push_back(n);
  while (!notes.empty() && notes.back().value == 0) notes.pop_back();
  double units = 0;
  for (const VoiceNote& n : notes) units += 30.0 / n.length;
  return units;
}

int marksOf(const std::string& text) {
  int marks = 0;
  for (char c : text)
    for (const VoiceNote& n : notesOf(std::string(1, c), 1, 33)) marks += n.value != 0;
  return marks;
}

class LiveOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Configuration has made sure PulseAudio is installed: a server that is
    // missing or will not start is a failure, not a skip.
    ASSERT_TRUE(live::pulseaudioInstalled()) << "pulseaudio and pulseaudio-utils are not installed";
    std::string why;
    ASSERT_TRUE(live::startPrivateServer(server, live::freshDir("keylark-live"), why)) << why;
    resetSoundService();
    resetSettings();
  }
  void TearDown() override {
    CloseSound();
    platform::stopAudioOutput();
    resetSoundService();
    live::stopRecording(recorder);
    live::removePrivateServer(server);
  }
  // Plays the text one CWCODE call a character, then lets its last silence play out.
  static void play(const std::string& text) {
    OpenSound();
    SetVoiceAccent(1, kTempo, 255, 1, 200);
    for (char c : text) {
      settings.currentChar = std::string(1, c);
      CWCODE();
    }
    const std::optional<std::int64_t> endUs = queueHeardAtUs();
    const std::int64_t untilMs = (endUs ? *endUs / 1000 : platform::monotonicMs()) + 150;
    waitUntil([] { return false; }, untilMs);
    CloseSound();
  }
  exporter::test::Audio recorded() {
    live::stopRecording(recorder);
    return {live::kRecordRate, 0, recorder.samples};
  }

  live::PrivateServer server;
  live::Recorder recorder;
};

// What the decoder and the keying say of a recording of `text`.
void expectExactMorse(const exporter::test::Audio& audio, const std::string& text) {
  const exporter::test::Decoded decoded = exporter::test::decode(audio, unitSeconds(kTempo));
  EXPECT_EQ(exporter::test::latinText(decoded.elements), text) << decoded.elements;
  const live::Keying keying = live::measureKeying(audio.samples, kToneHz, audio.sampleRate);
  ASSERT_EQ(static_cast<int>(keying.down.size()), marksOf(text)) << "a dropout splits or loses a mark";
  ASSERT_EQ(keying.up.size(), keying.down.size());
  const double unitFrames = (keying.up.back() - keying.down.front()) / keyedUnits(text);
  EXPECT_NEAR(unitFrames / (unitSeconds(kTempo) * audio.sampleRate), 1.0, 0.01) << "the unit's length";
}

// The machine idle, every other core busy, or every core busy (the audio
// thread then has to be raised to be heard whole); the output's own buffer, or a
// deep one such as a user's PULSE_LATENCY_MSEC (or a wireless headset) makes.
struct Condition {
  int spareCores;         // cores left without a busy loop; -1: no load
  const char* latencyMs;  // PULSE_LATENCY_MSEC; nullptr: unset
  const char* name;
};
void PrintTo(const Condition& condition, std::ostream* out) { *out << condition.name; }

class LiveOutputLoad : public LiveOutput, public ::testing::WithParamInterface<Condition> {};

TEST_P(LiveOutputLoad, givenPARISPARISThroughTheRealOutputWeShouldRecordExactMorse) {
  const Condition condition = GetParam();
  std::string why;
  ASSERT_TRUE(live::startRecording(recorder, server, why)) << why;
  // Set after the recorder has started, which would take it up too.
  struct Latency {
    explicit Latency(const char* ms) {
      if (ms) setenv("PULSE_LATENCY_MSEC", ms, 1);
    }
    ~Latency() { unsetenv("PULSE_LATENCY_MSEC"); }
  } latency(condition.latencyMs);
  live::Load load;
  if (condition.spareCores >= 0) load = live::startLoad(condition.spareCores);
  play("PARIS PARIS");
  live::stopLoad(load);
  EXPECT_FALSE(soundFormat().silent);
  expectExactMorse(recorded(), "PARIS PARIS");
}

INSTANTIATE_TEST_SUITE_P(Cores, LiveOutputLoad,
                         ::testing::Values(Condition{-1, nullptr, "idleMachine"},
                                           Condition{1, nullptr, "everyOtherCoreBusy"},
                                           Condition{0, nullptr, "everyCoreBusy"},
                                           Condition{-1, "250", "deepBuffer250ms"}),
                         [](const ::testing::TestParamInfo<Condition>& info) { return std::string(info.param.name); });

// ALSA's own path (its writes, its delay report, its drop of a play left in
// the middle, its close), played through ALSA's PulseAudio plugin into the
// same private server: the machine needs no sound card for it.
TEST_F(LiveOutput, givenOnlyALSAWeShouldDropAPlayLeftInTheMiddleAndRecordTheNextExact) {
  const std::string config = live::alsaThroughServerConfig(server);
  ASSERT_FALSE(config.empty()) << "ALSA's PulseAudio plugin (libasound2-plugins) is not installed";
  struct AlsaChosen {
    explicit AlsaChosen(const std::string& config) {
      setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
      setenv("KEYLARK_AUDIO", "alsa", 1);
    }
    ~AlsaChosen() {
      unsetenv("KEYLARK_AUDIO");
      unsetenv("ALSA_CONFIG_PATH");
    }
  } chosen(config);
  // A zero (five dahs) stopped while the device still holds some of it.
  OpenSound();
  SetVoiceAccent(1, kTempo, 255, 1, 200);
  settings.currentChar = "0";
  CWCODE();
  silenceAtOnce();
  waitUntil([] { return false; }, platform::monotonicMs() + 100);
  CloseSound();
  std::string why;
  ASSERT_TRUE(live::startRecording(recorder, server, why)) << why;
  play("PARIS PARIS");
  EXPECT_FALSE(soundFormat().silent);
  EXPECT_GT(soundFormat().latencyFrames, 0) << "ALSA reported no delay";
  expectExactMorse(recorded(), "PARIS PARIS");
}

// Standard error into a file while the object lives.
struct StderrCapture {
  explicit StderrCapture(const std::string& path) : path(path) {
    std::fflush(stderr);
    saved = dup(2);
    std::FILE* file = std::fopen(path.c_str(), "w");
    dup2(fileno(file), 2);
    std::fclose(file);
  }
  ~StderrCapture() { restore(); }
  std::string restore() {
    if (saved >= 0) {
      std::fflush(stderr);
      dup2(saved, 2);
      close(saved);
      saved = -1;
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string path;
  int saved = -1;
};

// How the server goes away in the middle of a play: killed (it dies, or a
// device is pulled), or frozen (it hangs and takes no more sound).
enum class Loss { Killed, Frozen };
void PrintTo(Loss loss, std::ostream* out) { *out << (loss == Loss::Killed ? "killed" : "frozen"); }

class LiveOutputLoss : public LiveOutput, public ::testing::WithParamInterface<Loss> {};

TEST_P(LiveOutputLoss, givenTheServerLostMidPlayWeShouldKeepThePaceSayItOnceAndSoundAgainOnTheNextPlay) {
  const Loss loss = GetParam();
  std::string why;
  ASSERT_TRUE(live::startRecording(recorder, server, why)) << why;
  StderrCapture errors(server.dir + "/stderr.txt");
  // Half a second after the sound has begun, the server goes away.
  std::atomic<std::int64_t> soundUs{-1};
  std::thread stopper([&] {
    for (int i = 0; i < 1000 && soundUs < 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      soundUs = live::firstSoundUs(recorder, 0.1f);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    live::stopRecording(recorder);
    if (loss == Loss::Killed) live::stopPrivateServer(server);  // the folder stays: it starts there again below
    if (loss == Loss::Frozen) kill(server.pid, SIGSTOP);
  });
  OpenSound();
  SetVoiceAccent(1, kTempo, 255, 1, 200);
  for (char c : std::string("PARIS PARIS")) {
    settings.currentChar = std::string(1, c);
    CWCODE();
  }
  const std::int64_t endUs = platform::monotonicUs();
  CloseSound();
  stopper.join();
  if (loss == Loss::Frozen) kill(server.pid, SIGCONT);
  const std::string said = errors.restore();
  ASSERT_GE(soundUs.load(), 0) << "no sound before the server went";
  // On time: from the first key-down heard to the last CWCODE's return is
  // the keyed length, give or take what the server held when it went; a
  // frozen server costs the second it takes to count as lost.
  const double playedS = static_cast<double>(endUs - soundUs.load()) / 1e6;
  const double keyedS = keyedUnits("PARIS PARIS") * unitSeconds(kTempo);
  EXPECT_GT(playedS, keyedS - 0.2);
  EXPECT_LT(playedS, keyedS + (loss == Loss::Frozen ? 1.3 : 0.2));
  EXPECT_TRUE(soundFormat().silent);
  const std::string reason =
      loss == Loss::Frozen ? "PulseAudio: the sound server stopped taking sound" : "PulseAudio: ";
  EXPECT_EQ(said.find("keylark: the sound device was lost (" + reason), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  if (loss == Loss::Killed) {
    ASSERT_TRUE(live::startPrivateServer(server, server.dir, why)) << why;
  }
  ASSERT_TRUE(live::startRecording(recorder, server, why)) << why;
  play("PARIS");
  EXPECT_FALSE(soundFormat().silent);
  expectExactMorse(recorded(), "PARIS");
}

INSTANTIATE_TEST_SUITE_P(Server, LiveOutputLoss, ::testing::Values(Loss::Killed, Loss::Frozen),
                         [](const ::testing::TestParamInfo<Loss>& info) {
                           return info.param == Loss::Killed ? std::string("killed") : std::string("frozen");
                         });

// The main window's status bar line about the sound device; "" while hidden.
QString soundDeviceLine() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* label = top->findChild<QLabel*>(QStringLiteral("SoundDevice")))
      return label->isVisibleTo(top) ? label->text() : QString();
  return QStringLiteral("(no status line)");
}

TEST_F(LiveOutput, givenNoSoundDeviceWeShouldSaySoInTheStatusBarUntilSoundIsBack) {
  platform::createMainWindow(mainFormLayout(), formMenu());
  platform::showMaximized(platform::WindowId::MainForm);
  live::stopPrivateServer(server);  // the folder stays: it starts there again below
  // Nor an ALSA device to fall back on.
  const std::string noAlsa = server.dir + "/no-alsa.conf";
  std::ofstream(noAlsa) << "\n";
  setenv("ALSA_CONFIG_PATH", noAlsa.c_str(), 1);
  StderrCapture errors(server.dir + "/stderr.txt");
  OpenSound();
  CloseSound();
  waitUntil([] { return !soundDeviceLine().isEmpty(); }, platform::monotonicMs() + 2000);
  EXPECT_EQ(soundDeviceLine().toStdString(), "No sound device: the Morse plays silently");
  unsetenv("ALSA_CONFIG_PATH");
  EXPECT_EQ(errors.restore().find("keylark: no sound device could be opened (PulseAudio: "), 0u);

  std::string why;
  ASSERT_TRUE(live::startPrivateServer(server, server.dir, why)) << why;
  OpenSound();
  CloseSound();
  waitUntil([] { return soundDeviceLine().isEmpty(); }, platform::monotonicMs() + 2000);
  EXPECT_EQ(soundDeviceLine().toStdString(), "");
  EXPECT_FALSE(soundFormat().silent);

  // Lost while playing: said until the next play finds the server again.
  live::stopPrivateServer(server);
  play("EE");
  waitUntil([] { return !soundDeviceLine().isEmpty(); }, platform::monotonicMs() + 2000);
  EXPECT_EQ(soundDeviceLine().toStdString(), "Sound device lost: the Morse plays on silently");
  platform::closeWindow(platform::WindowId::MainForm);
  platform::resetPlatformForTests();
}

TEST_F(LiveOutput, givenNothingSoundingForAWhileWeShouldLetTheServerGoAndStartTheNextPlayWhole) {
  platform::setAudioIdleLimitMs(1000);
  std::string why;
  ASSERT_TRUE(live::startRecording(recorder, server, why)) << why;
  play("PARIS");
  EXPECT_EQ(live::serverStreams(server), 1);  // some 0.2 s into the idle second
  waitUntil([] { return false; }, platform::monotonicMs() + 1800);
  EXPECT_EQ(live::serverStreams(server), 0) << "the output still holds the server";
  play("PARIS");
  platform::setAudioIdleLimitMs(3000);
  const exporter::test::Audio audio = recorded();
  const std::string elements = exporter::test::decode(audio, unitSeconds(kTempo)).elements;
  const size_t pause = elements.find(" [");
  ASSERT_NE(pause, std::string::npos) << elements;
  EXPECT_EQ(exporter::test::latinText(elements.substr(0, pause)), "PARIS") << elements;
  EXPECT_EQ(exporter::test::latinText(elements.substr(elements.find("] ") + 2)), "PARIS") << elements;
  const live::Keying keying = live::measureKeying(audio.samples, kToneHz, audio.sampleRate);
  ASSERT_EQ(static_cast<int>(keying.down.size()), 2 * marksOf("PARIS"));
  // The first mark after the pause (P's dit) is whole.
  const size_t first = static_cast<size_t>(marksOf("PARIS"));
  EXPECT_NEAR((keying.up[first] - keying.down[first]) / (unitSeconds(kTempo) * audio.sampleRate), 1.0, 0.02);
}

}  // namespace
}  // namespace kl

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("KEYLARK_AUDIO");
  ::testing::InitGoogleTest(&argc, argv);
  kl::platform::startPlatform(argc, argv);
  const int result = RUN_ALL_TESTS();
  kl::platform::stopPlatform();
  return result;
}
