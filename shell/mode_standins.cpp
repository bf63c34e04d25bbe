#include "shell/mode_standins.h"

#include "lessons/lesson_state.h"
#include "platform/runtime.h"
#include "platform/window.h"

namespace kl {
namespace {

// Mode 1 and its caption; the main window made active.
void standInLTXT_ON(platform::WindowId) {
  lesson.lessonMode = 1;
  platform::setText("Text1", " 1:RECEIVE SENTENCE");
  platform::makeActive(platform::WindowId::MainForm);
}

void standInAUT_ON(platform::WindowId) { lesson.advanceMode = 1; }

}  // namespace

void bindModeStandIns() {
  bindHandler("LTXT_ON", standInLTXT_ON);
  bindHandler("AUT_ON", standInAUT_ON);
}

}  // namespace kl
