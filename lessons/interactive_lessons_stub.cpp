// Stand-ins for the interactive lessons until they are built: each disables
// the controls, waits for Enter (or ESC) and ends.
#include "lessons/interactive_lessons.h"

#include "lessons/main_loop.h"
#include "platform/runtime.h"
#include "platform/window.h"

namespace kl {
namespace {

[[noreturn]] void waitForEnterAndEnd() {
  OFBTN();
  for (;;) {
    platform::focusWindow(platform::WindowId::MainForm);
    const std::string key = waitKeys(1);
    if (key == "\r" || key == "\x1b") endLesson();
  }
}

}  // namespace

void LEARNTYPE() { waitForEnterAndEnd(); }
void ANSWERTYPE() { waitForEnterAndEnd(); }
void CRAMLESSON() { waitForEnterAndEnd(); }
void TOTALLESSON() { waitForEnterAndEnd(); }

}  // namespace kl
