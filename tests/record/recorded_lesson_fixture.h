// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive lessons' fixture with a practice record of its own, in a
// temporary folder that goes with the test.
#pragma once

#include "record/recorder.h"
#include "tests/lessons/interactive_lesson_fixture.h"
#include "tests/record/record_fixture.h"

namespace kl::test {

class RecordedLessonTest : public InteractiveLessonTest {
 public:
  void SetUp() override {
    InteractiveLessonTest::SetUp();
    resetRecorder();
    recorder.path = temp.pathOf("keylark.db");
  }
  void TearDown() override {
    resetRecorder();
    InteractiveLessonTest::TearDown();
  }

  TempFolder temp;
};

}  // namespace kl::test
