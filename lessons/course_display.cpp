// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/course_display.h"

#include <algorithm>

#include "lessons/course_rules.h"
#include "lessons/shown_form.h"

namespace kl {
namespace {

std::string number(int n) { return std::to_string(n); }

std::string learntLine(const CourseLanguage& place, int language) {
  std::string line = "Learnt:";
  // Blanks every ten, so that a long set wraps between them.
  for (std::size_t i = 0; i < place.learnt.size(); ++i) {
    if (i % 10 == 0) line += ' ';
    line += shownForm(std::string(1, static_cast<char>(place.learnt[i].character)), language);
  }
  return line;
}

std::string newestLine(const GateFigures& f, const GateRule& rule, std::uint8_t newest, int language) {
  std::string line = "Newest " + quotedCharacter(newest, language) + ": " + number(f.newestRight) + " of " +
                     number(f.newestAnswers) + " right, ";
  if (f.newestAnswers < kNewestLeastAnswers) return line + number(kNewestLeastAnswers) + " answers needed";
  const int needed = newestRightNeeded(f.newestAnswers, rule);
  if (f.newestRight < needed) return line + number(needed) + " needed";
  if (!newestKnown(f, rule))
    return line + "median " + (f.newestMedianMs ? number(*f.newestMedianMs) : std::string("?")) + " ms (under " +
           number(rule.reactionLimitMs) + " needed)";
  return line + "known";
}

}  // namespace

std::string quotedCharacter(std::uint8_t character, int language) {
  return "\"" + shownForm(std::string(1, static_cast<char>(character)), language) + "\"";
}

std::string courseFiguresText(const CourseLanguage& place, int language) {
  if (place.learnt.empty()) return "";
  const std::string learnt = learntText(place);
  const GateFigures f = gateFigures(learnt, place.history, place.gate);
  std::string text = learntLine(place, language) + "\r" +
                     newestLine(f, place.gate, static_cast<std::uint8_t>(learnt.back()), language) + "\r";
  if (f.answers < kGateAnswers)
    text += "Over the set: " + number(f.answers) + " answers (" + number(kGateAnswers) + " needed)";
  else
    text += "Over the set: " + number(f.right * 100 / f.answers) + " % right (" + number(place.gate.accuracyPercent) +
            " % needed)";
  if (f.holding)
    text += "\r" + quotedCharacter(f.holding, language) + " holds the course: " + number(f.holdingRight) + " of " +
            number(f.holdingAnswers) + " right";
  return text;
}

namespace {

// The columns a character of a copy takes: two for a double-byte one.
std::size_t columnWidth(int code) { return code > 0xFF ? 2 : 1; }

// A character of the alignment, "_" where that side has none, padded to `width`.
void appendColumn(std::string& line, int code, std::size_t width) {
  if (code > 0xFF) {
    line += static_cast<char>(code >> 8);
    line += static_cast<char>(code & 0xFF);
  } else {
    line += code ? static_cast<char>(code) : '_';
  }
  line.append(width - columnWidth(code), ' ');
}

}  // namespace

std::string copyResultText(const std::vector<CopyColumn>& columns) {
  std::string text;
  std::size_t from = 0;
  while (from < columns.size()) {
    // A line ends after the last blank sent that fits, or where it must.
    std::size_t to = std::min(columns.size(), from + kCopyResultColumns);
    if (to < columns.size())
      for (std::size_t k = to; k > from + 1; --k)
        if (columns[k - 1].sent == ' ') {
          to = k;
          break;
        }
    std::string sent = "Sent:   ", copied = "Copied: ", marks = "        ";
    for (std::size_t k = from; k < to; ++k) {
      const CopyColumn& c = columns[k];
      // A double-byte character is two columns wide; the other line and the
      // marks are padded to it, so that the three stay in step.
      const std::size_t width = std::max(columnWidth(c.sent), columnWidth(c.copied));
      appendColumn(sent, c.sent, width);
      appendColumn(copied, c.copied, width);
      const bool isSent = c.sent && c.sent != ' ', isCopied = c.copied && c.copied != ' ';
      marks += isSent && isCopied && c.sent != c.copied ? '^' : isSent && !isCopied ? '-' : !isSent && isCopied ? '+' : ' ';
      marks.append(width - 1, ' ');
    }
    for (std::string* line : {&sent, &copied, &marks})
      while (!line->empty() && line->back() == ' ') line->pop_back();
    if (!text.empty()) text += "\r\r";
    text += sent + "\r" + copied + "\r" + marks;
    from = to;
  }
  return text;
}

std::string copyScoreText(const CopyScore& s, bool nothingCopied) {
  if (nothingCopied) return " Copy: nothing copied (0 of " + number(s.sent) + " right).";
  return " Copy: " + number(s.right) + " of " + number(s.sent) + " right, " + number(s.dropped) + " dropped, " +
         number(s.added) + " added, " + number(s.swapped) + " swapped.";
}

}  // namespace kl
