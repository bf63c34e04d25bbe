// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive lessons on the fake platform: the lesson tests' core (the
// window, every handler, the built-in sentences, the sound traced), the
// speed shown, Text10's start-up size kept, and every sound call recorded.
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
#include "lessons/random_groups.h"
#include "morse/speed_tone.h"
#include "tests/lessons/lessons_fixture.h"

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

class InteractiveLessonTest : public LessonsTest {
 protected:
  static constexpr std::uint64_t kSeed = 20261220;

  void SetUp() override {
    LessonsTest::SetUp();
    calls.clear();
    onSoundCall = [this](const SoundCall& call) { calls.push_back(call); };
    SPEED();
    lesson.savedFontSize = static_cast<std::int16_t>(fake::control("Text10").fontPoints);
    seedRandom(kSeed);
    fake::clearLog();
  }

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
    std::vector<std::string> built;
    for (int i = 0; i < passes; ++i) {
      CWMAKE(5);
      built.push_back(lesson.playText);
    }
    randomGroups = RandomGroupState{};
    lesson.playText.clear();
    seedRandom(kSeed);
    return built;
  }

  int count(SoundCall::Kind kind) const {
    int n = 0;
    for (const SoundCall& call : calls) n += call.kind == kind;
    return n;
  }

  // Every beep: queued in turn with the sound, or mixed over it.
  int beeps() const { return count(SoundCall::Beep) + fake::beepCount(); }

  std::vector<SoundCall> calls;  // every call of the sound service, in order
};

}  // namespace kl::test
