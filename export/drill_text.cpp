// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/drill_text.h"

#include <cmath>
#include <cstdio>

#include "export/progress.h"
#include "export/text_notes.h"
#include "lessons/shown_form.h"
#include "runtime/text.h"

namespace kl::exporter {

std::string keyTime(double seconds) {
  // A hair over, so that a time that is a whole tenth in decimal is not
  // shown a tenth early for the binary fraction below it.
  const long long tenths = static_cast<long long>(std::floor(std::max(seconds, 0.0) * 10 + 1e-6));
  return clockText(static_cast<double>(tenths / 10)) + "." + std::to_string(tenths % 10);
}

DrillPieces::DrillPieces(NextPiece text, const DrillRequest& drill, int language)
    : text_(std::move(text)), drill_(drill), language_(language) {}

DrillPieces::DrillPieces(const DrillRequest& drill, int language, std::uint64_t seed)
    : drill_(drill), language_(1), calls_(std::in_place, language, seed) {}

// The next item of the text: the characters up to a blank or the end of a
// line, whatever pieces they came in.
bool DrillPieces::nextItem(std::string& item) {
  item.clear();
  std::size_t characters = 0;
  for (;;) {
    while (at_ < piece_.cp932.size()) {
      const std::string_view c = cp932Characters(std::string_view(piece_.cp932).substr(at_, 2)).front();
      at_ += c.size();
      if (c == " " || c == "\t") {
        if (!item.empty()) return true;
        continue;
      }
      item += c;
      if (++characters == kLongestItem) return true;
    }
    if (piece_.endsLine && !item.empty()) {
      piece_.endsLine = false;  // the line's end is taken
      return true;
    }
    if (textEnded_ || !text_(piece_)) {
      textEnded_ = true;
      return !item.empty();
    }
    at_ = 0;
  }
}

bool DrillPieces::next(TextPiece& piece) {
  keyDue_ = false;
  if (calls_) {
    if (items_ == drill_.calls) return false;
    item_ = calls_->next();
  } else if (soundings_ == 1) {
    soundings_ = 2;
    piece = {item_, true, true};
    return true;
  } else if (!nextItem(item_)) {
    return false;
  }
  soundings_ = 1;
  ++items_;
  keyDue_ = true;
  piece = {item_, true, true};
  return true;
}

void DrillPieces::started(double seconds) {
  if (!keyDue_ || !keyLine_) return;
  keyDue_ = false;
  std::string shown;
  for (std::string_view c : cp932Characters(item_))
    shown += c.size() == 1 ? shownForm(std::string(c), language_) : std::string(c);
  keyLine_(keyTime(seconds) + "  " + utf8FromCp932(shown) + "\n");
}

}  // namespace kl::exporter
