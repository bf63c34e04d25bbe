// The interactive lessons on the fake platform: the window, the handlers and
// the sentence store as start-up leaves them, a seeded RND, and every call of
// the sound service recorded.
//
//   given keys typed at scripted moments,
//   fake::keysAt(0, "a"); run(ANSWERTYPE);
//   we should see  texts("Text10") hold the verdict.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lessons/interactive_lessons.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/random_groups.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/speed_tone.h"
#include "platform/basic.h"
#include "platform/fake/fake_platform.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/window.h"
#include "sentences/dataload.h"
#include "sentences/store.h"
#include "shell/layout.h"
#include "shell/program.h"

namespace kl::test {

// What was written into a control, in order, as UTF-8.
inline std::vector<std::string> texts(const std::string& control) {
  std::vector<std::string> values;
  for (const std::string& line : fake::logLines("text " + control + "=")) values.push_back(line.substr(control.size() + 6));
  return values;
}

// True when the controls OFBTN switches are all enabled again.
inline bool controlsEnabled() {
  for (const char* name : {"Button1", "Button2", "Button9", "Radio1", "Check1", "Edit1", "Edit2"})
    if (!fake::control(name).enabled) return false;
  return true;
}

class InteractiveLessonTest : public ::testing::Test {
 protected:
  static constexpr std::uint64_t kSeed = 20261220;

  void SetUp() override {
    fake::reset();
    resetRuntime();
    resetSettings();
    resetSoundService();
    resetLessonState();
    resetSentenceStore();
    platform::createMainWindow(mainFormLayout(), formMenu());
    bindAllHandlers();
    DATALOAD();
    SPEED();
    lesson.savedFontSize = static_cast<std::int16_t>(fake::control("Text10").fontPoints);
    seedRandom(kSeed);
    calls.clear();
    setSoundObserver([this](const SoundCall& call) { calls.push_back(call); });
    fake::clearLog();
  }
  void TearDown() override { setSoundObserver({}); }

  // Runs a lesson until it ends. Returns true when it ended as a lesson ends
  // (mode 1, controls enabled), false when the window was closed.
  static bool run(void (*lessonRoutine)()) {
    try {
      lessonRoutine();
    } catch (const LessonEnd&) {
      return true;
    } catch (const ProgramEnd&) {
      return false;
    }
    ADD_FAILURE() << "the lesson returned instead of ending";
    return true;
  }

  // The question texts of the next `passes` passes of ANSWER by typing, as
  // the lesson will draw them from the seeded RND.
  static std::vector<std::string> questionTexts(int passes) {
    std::vector<std::string> texts;
    for (int i = 0; i < passes; ++i) {
      CWMAKE(5);
      texts.push_back(lesson.playText);
    }
    randomGroups = RandomGroupState{};
    lesson.playText.clear();
    seedRandom(kSeed);
    return texts;
  }

  int count(SoundCall::Kind kind) const {
    int n = 0;
    for (const SoundCall& call : calls) n += call.kind == kind;
    return n;
  }

  std::vector<SoundCall> calls;
};

}  // namespace kl::test
