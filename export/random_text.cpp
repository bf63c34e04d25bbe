#include "export/random_text.h"

#include "lessons/lesson_state.h"
#include "lessons/random_groups.h"
#include "lessons/shown_form.h"
#include "morse/settings.h"
#include "morse/synth.h"
#include "runtime/basic.h"
#include "runtime/text.h"

namespace kl::exporter {
namespace {

constexpr std::int16_t kRandomLettersMode = 2;
constexpr std::int16_t kCramMode = 6;

}  // namespace

RandomText::RandomText(const GroupsRequest& groups, int tempo, int language)
    : groups_(groups), tempo_(tempo), language_(language) {}

void RandomText::restart() {
  resetLessonState();
  resetSettings();
  settings.tempo = static_cast<std::int16_t>(tempo_);
  settings.language = static_cast<std::int16_t>(language_);
  settings.spacing = groups_.spacing;
  lesson.lettersRatio = static_cast<std::int16_t>(groups_.lettersRatio);
  lesson.numbersRatio = static_cast<std::int16_t>(groups_.numbersRatio);
  lesson.symbolsRatio = static_cast<std::int16_t>(groups_.symbolsRatio);
  seedRandom(groups_.seed);
  builds_ = 0;
  shown_.clear();
}

bool RandomText::next(TextPiece& piece, std::int64_t unitsSoFar) {
  if (builds_ > 0 && unitsSoFar * unitSeconds(tempo_) >= groups_.minutes * 60) return false;
  const bool cram = !groups_.cram.empty();
  lesson.lessonMode = cram ? kCramMode : kRandomLettersMode;
  if (cram) lesson.playText = groups_.cram;  // the cram lesson's letters, as it hands them over
  CWMAKE();
  ++builds_;
  piece = {lesson.playText, true, true};
  std::string line;
  for (char c : lesson.playText) line += shownForm(std::string(1, c), language_);
  shown_ += utf8FromCp932(line) + "\n";
  return true;
}

}  // namespace kl::exporter
