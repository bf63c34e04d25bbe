// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/random_text.h"

#include <algorithm>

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
  build_.clear();
  at_ = 0;
  lineOpen_ = false;
  ended_ = false;
  shown_.clear();
}

bool RandomText::enough(double unitsSoFar) const {
  if (builds_ == 0) return false;
  if (groups_.minutes <= 0) return !lineOpen_;  // one whole build
  return unitsSoFar * unitSeconds(tempo_) >= groups_.minutes * 60;
}

void RandomText::show(const std::string& cp932) {
  std::string line;
  for (char c : cp932) line += shownForm(std::string(1, c), language_);
  shown_ += utf8FromCp932(line);
}

bool RandomText::next(TextPiece& piece, double unitsSoFar) {
  if (ended_) return false;
  if (enough(unitsSoFar)) {
    ended_ = true;
    if (!lineOpen_) return false;
    // The build cut short after a group: its line ends here.
    lineOpen_ = false;
    shown_ += "\n";
    piece = {"", false, true};
    return true;
  }
  if (!lineOpen_) {
    const bool cram = !groups_.cram.empty();
    lesson.lessonMode = cram ? kCramMode : kRandomLettersMode;
    if (cram) lesson.playText = groups_.cram;  // the cram lesson's letters, as it hands them over
    CWMAKE();
    ++builds_;
    build_ = lesson.playText;
    at_ = 0;
    lineOpen_ = true;
  }
  // One group and the blank before it; a build without blanks (SPACE 0)
  // goes a character at a time.
  const bool grouped = build_.find(' ') != std::string::npos;
  const std::size_t end = grouped ? std::min(build_.find(' ', at_ + 1), build_.size()) : std::min(at_ + 1, build_.size());
  piece = {build_.substr(at_, end - at_), at_ == 0, end == build_.size()};
  show(piece.cp932);
  at_ = end;
  if (piece.endsLine) {
    lineOpen_ = false;
    shown_ += "\n";
  }
  return true;
}

}  // namespace kl::exporter
