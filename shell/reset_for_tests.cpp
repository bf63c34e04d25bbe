// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/reset_for_tests.h"

#include <random>

#include "lessons/course_state.h"
#include "lessons/exchange_record.h"
#include "lessons/lesson_state.h"
#include "morse/air.h"
#include "morse/key_session.h"
#include "morse/key_settings.h"
#include "morse/settings.h"
#include "morse/sidetone.h"
#include "morse/sound_service.h"
#include "seams/app.h"
#include "runtime/basic.h"
#include "runtime/runtime.h"
#include "record/recorder.h"
#include "sentences/store.h"
#include "shell/shell_state.h"

namespace kl {

void resetForTests() {
  // The window layer first: the sound service is started again on its new
  // audio output.
  platform::resetPlatformForTests();
  resetRuntime();
  resetSoundService();
  resetAir();
  resetExchangeRecord();
  resetSidetone();
  // The random generator: no scripted draws left, a fresh seed from the
  // system, as at a start.
  scriptRandom({});
  seedRandom(std::random_device{}());
  // Program-wide values, subsystem by subsystem.
  resetSettings();
  keySettings = {};
  resetKeySession();
  resetLessonState();
  resetSentenceStore();
  resetShellState();
  resetCourse();
  resetRecorder();  // closed, and no file: a test that wants a record sets its path
}

}  // namespace kl
