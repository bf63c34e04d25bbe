// SPDX-License-Identifier: GPL-3.0-or-later
// What the main display shows of the course while it runs: the characters
// learnt and how far the gate is; and a copy block's result, the line sent
// above the line copied with the differences marked. CP932, CR breaks lines.
#pragma once

#include <string>
#include <vector>

#include "lessons/copy_score.h"
#include "lessons/course_state.h"

namespace kl {

// The learnt set, the newest's figures against the gate's, the set's share
// right and the older character that holds the course, one line each, e.g.
//   Learnt: KMU
//   Newest "U": 14 of 20 right, 50 answers needed
//   Over the set: 92 % right (90 % needed)
std::string courseFiguresText(const CourseLanguage& place, int language);

// The character as the course's texts quote it: "M", "." (in its shown form).
std::string quotedCharacter(std::uint8_t character, int language);

// The aligned block, at most kCopyResultColumns columns a line:
//   Sent:   CQ DE K1ABC
//   Copied: CQ DE K1A_D
//                    -^
// "_" stands for a character on the other line only; under a column "^"
// marks one swapped, "-" one dropped, "+" one added.
std::string copyResultText(const std::vector<CopyColumn>& columns);
constexpr std::size_t kCopyResultColumns = 40;

// The status line's words for a scored block (counts of characters, not blanks).
std::string copyScoreText(const CopyScore& score, bool nothingCopied);

}  // namespace kl
