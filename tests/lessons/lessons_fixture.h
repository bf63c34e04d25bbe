// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the lesson tests: a fresh core on the fake platform with the
// main window, every handler bound, the built-in sentences, and a trace of
// what sounded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/playback.h"
#include "morse/settings.h"
#include "morse/signals.h"
#include "morse/sound_service.h"
#include "runtime/basic.h"
#include "seams/dialogs.h"
#include "platform/fake/fake_platform.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "seams/window.h"
#include "sentences/dataload.h"
#include "sentences/store.h"
#include "shell/layout.h"
#include "shell/program.h"
#include "shell/reset_for_tests.h"

namespace kl::test {

// One character as the sound device heard it: what, when it started and
// when its notes had been played [ms of the virtual clock].
struct Sounded {
  std::string character;  // CP932
  std::int64_t startMs = 0, endMs = 0;
  std::uint64_t start = 0;  // its start in the sound service (lastStart)
};

class LessonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sounded.clear();
    deviceOpens = 0;
    units = 0;
    onSoundCall = {};
    resetForTests();
    seedRandom(20261220);
    platform::createMainWindow(mainFormLayout(), formMenu());
    setErrorHandler([](const RunError& failure) { ADD_FAILURE() << "run-time failure " << failure.number << " " << failure.detail; });
    DATALOAD();
    lesson.savedFontSize = 14;  // as start-up reads it off the layout
    setSoundObserver([this](const SoundCall& call) { observe(call); });
    fake::clearLog();
  }
  void TearDown() override {
    setSoundObserver({});
    scriptRandom({});
  }

  // Runs the main loop until the window is closed at `closeMs`.
  static void runMainLoopUntil(std::int64_t closeMs) {
    fake::closeMainWindowAt(closeMs);
    EXPECT_THROW(MAINLOOP(), ProgramEnd);
  }

  // The characters that sounded, in order, as one UTF-8 string.
  std::string soundedText() const {
    std::string text;
    for (const Sounded& s : sounded) text += s.character;
    return utf8FromCp932(text);
  }

  // What Text10 was set to, in order (UTF-8).
  static std::vector<std::string> text10Writes() {
    std::vector<std::string> writes;
    for (const std::string& line : fake::logLines("text Text10=")) writes.push_back(line.substr(12));
    return writes;
  }

  static std::vector<std::string> pauseBoxes() { return fake::logLines("msgbox PAUSE|"); }

  std::vector<Sounded> sounded;
  int deviceOpens = 0;
  double units = 0;  // that the notes queued while the device was open last
  // Called with every sound call before it is traced (a test's own probe).
  SoundObserver onSoundCall;

 private:
  void observe(const SoundCall& call) {
    if (onSoundCall) onSoundCall(call);
    if (call.kind == SoundCall::Open) ++deviceOpens;
    if (!soundOpen()) return;
    if (call.kind == SoundCall::Start) sounded.push_back({settings.currentChar, fake::nowMs(), 0, lastStart()});
    // Taken back before the output took any of it: it never sounded.
    if (call.kind == SoundCall::Withdraw && call.result == 1)
      while (!sounded.empty() && sounded.back().start >= static_cast<std::uint64_t>(call.value)) sounded.pop_back();
    if (call.kind == SoundCall::Stop && !sounded.empty() && sounded.back().endMs == 0) sounded.back().endMs = fake::nowMs();
    if (call.kind == SoundCall::Note && call.length > 0) units += 30.0 / call.length;
  }
};

// `text` (UTF-8) between the opening and closing signals of `language`, as
// the sound trace of a receiving play shows it.
inline std::string framed(const std::string& text, int language) {
  std::string all;
  for (const std::string& c : openingSignal(language)) all += utf8FromCp932(c);
  all += text;
  for (const std::string& c : closingSignal(language)) all += utf8FromCp932(c);
  return all;
}

}  // namespace kl::test
