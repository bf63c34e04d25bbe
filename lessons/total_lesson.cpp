// SPDX-License-Identifier: GPL-3.0-or-later
// 7: TOTAL LESSON. A fixed learning order of the whole code is cut into
// parts of 3 x level characters; each part is drilled with random groups as
// long as the part, at 100 letters per minute, level after level.
#include <cmath>
#include <cstdint>
#include <string>

#include "lessons/drill_speed.h"
#include "lessons/interactive_lessons.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/total_lesson.h"
#include "lessons/playback.h"
#include "lessons/random_groups.h"
#include "morse/settings.h"
#include "morse/sound_service.h"
#include "morse/speed_tone.h"
#include "runtime/basic.h"
#include "seams/dialogs.h"
#include "seams/event_loop.h"
#include "runtime/failure.h"
#include "runtime/text.h"
#include "seams/window.h"

namespace kl {

using platform::Control;

namespace {

constexpr platform::WindowId kMain = platform::WindowId::MainForm;
constexpr std::int16_t kLessonTempo = 140;  // 100 letters per minute
constexpr int kLettersPerLevel = 3;         // a part of level k holds 3 x k characters

struct Edition {
  const char* learningOrder;  // UTF-8 here; every character one CP932 byte
  int lastLevel;
};

// The order in which characters are learnt, and the last level, by edition.
const Edition kEnglish = {"ETA2IMNS8OD1RCU9KP5BGW4LQ0H6FY7ZV3XJ?/,", 6};
const Edition kJapanese = {"ﾑﾆﾙﾎﾘﾜｸﾃｺ5ﾒｼﾐﾝﾋｰﾌﾕﾈ4ﾛｱ8ｵｻﾉﾞ7ｴﾓﾇﾟｹﾁ､ﾄ2ｳｲﾊｭｮｦｽ1ﾗｾｶ9ｷｿ｣ﾀｨﾂ0ﾔﾏﾅ3ｪﾖﾍ6ﾚ?", 7};

const Edition& editionOf(int language) { return language == 2 ? kJapanese : kEnglish; }

// The user's tempo and spacing, put back however the lesson is left: at its
// end, by a failure, or by the window closing in the middle of it.
class UserSpeedKept {
 public:
  UserSpeedKept() : tempo_(settings.tempo), spacing_(settings.spacing) { active = this; }
  UserSpeedKept(const UserSpeedKept&) = delete;
  UserSpeedKept& operator=(const UserSpeedKept&) = delete;

  // The one that is keeping the user's speed now, if any.
  static inline const UserSpeedKept* active = nullptr;
  std::int16_t tempo() const { return tempo_; }

  void restore() {
    active = nullptr;
    restored_ = true;
    settings.tempo = tempo_;
    SPEED();
    settings.spacing = spacing_;
  }

  ~UserSpeedKept() {
    active = nullptr;
    if (restored_) return;
    settings.tempo = tempo_;
    settings.spacing = spacing_;
    if (platform::endRequested()) return;  // no window left to show the speed in
    try {
      SPEED();
    } catch (const RunError&) {
      // Left by a failure that is being reported already; the settings are back.
    }
  }

 private:
  std::int16_t tempo_;
  float spacing_;
  bool restored_ = false;
};

// Asks for the level to start at until a whole number from 1 to 7 is given.
// Returns 0 when the box is cancelled.
int askStartLevel() {
  for (;;) {
    const std::string answer = platform::inputBox(kMain, "Practice level", sj("Enter starting level(1～7)"), "1");
    if (answer == "\x1b") return 0;
    const double level = leadingNumber(answer);
    platform::setText(Control::Status, answer + numberText(level));
    // A fraction would give parts of a fractional length: refused like a
    // level out of range.
    if (level >= 1 && level <= 7 && level == std::floor(level)) return static_cast<int>(level);
    // In turn with the sound: the level's drill, if the next answer is
    // taken at once, starts after it.
    queueBeep();
  }
}

bool yesToMoveOn() {
  const int answer = platform::messageBox(kMain, "Total LESSON", "Move on to next part?", 4, 1);
  lesson.boxAnswer = static_cast<float>(answer);
  return answer != platform::ansNo;
}

std::string statusLine(int level, int lastLevel, int part, int parts) {
  return sj(" レベル :") + numberText(level) + "/" + numberText(lastLevel) + sj("    パート :") + numberText(part) + "/" +
         numberText(parts);
}

// Drills the parts of one level in turn. In MANUAL each part ends with a
// question; No leaves the rest of the level. False when Esc left a part's
// play: the lesson ends.
bool drillLevel(int level, const std::string& learningOrder, int lastLevel) {
  const int groupSize = kLettersPerLevel * level;
  settings.spacing = static_cast<float>(groupSize);  // groups as long as the part
  const int length = static_cast<int>(learningOrder.size());
  const int parts = (length + groupSize - 1) / groupSize;
  for (int partStart = 1; partStart <= length; partStart += groupSize) {
    platform::setText(Control::Status, statusLine(level, lastLevel, partStart / groupSize + 1, parts));
    lesson.playText = learningOrder.substr(static_cast<std::size_t>(partStart - 1), static_cast<std::size_t>(groupSize));
    CWMAKE(LessonMode::TotalLesson);
    if (!CWSOUND(LessonMode::TotalLesson)) return false;
    CloseSound();
    lesson.boxAnswer = 0;
    if (lesson.advanceMode == AdvanceMode::ManualAdvance && !yesToMoveOn()) return true;
  }
  return true;
}

}  // namespace

std::int16_t userTempo() {
  if (UserSpeedKept::active) return UserSpeedKept::active->tempo();
  // A call, an exchange or a QSO of a drill sounding at its own speed.
  return tempoKeptByDrill().value_or(settings.tempo);
}

void TOTALLESSON() {
  int startLevel = askStartLevel();
  if (startLevel == 0) endLesson();
  const Edition& edition = editionOf(settings.language);
  if (startLevel > edition.lastLevel) startLevel = edition.lastLevel;
  // Once a level is accepted, START and REPEAT must not play inside the lesson.
  OFBTN();
  const std::string learningOrder = sj(edition.learningOrder);
  UserSpeedKept userSpeed;
  settings.tempo = kLessonTempo;
  SPEED();
  for (int level = startLevel; level <= edition.lastLevel; ++level) {
    if (!drillLevel(level, learningOrder, edition.lastLevel)) break;
    lesson.boxAnswer = 0;
    if (level < edition.lastLevel && !yesToMoveOn()) break;
  }
  userSpeed.restore();
  endLesson();
}

}  // namespace kl
