// SPDX-License-Identifier: GPL-3.0-or-later
// How a copied line is scored against the block that was sent: the two are
// aligned by the fewest edits, so that one character dropped or added costs
// one and does not shift every character after it into a wrong one.
#pragma once

#include <string>
#include <vector>

#include "record/course_store.h"  // CopyScore, as a copy block's row keeps it

namespace kl {

// One column of the alignment: a character sent and the one copied in its
// place, each as its code (its byte, a double-byte character as lead byte x
// 256 + second byte); 0 on the side that has none (dropped, or added).
struct CopyColumn {
  int sent = 0, copied = 0;
};

// Both texts are CP932, a double-byte character one character (its second
// byte never read as a letter); a to z in the copy count as their capitals,
// runs of blanks as one blank, and blanks at either end are ignored. Of the
// alignments with the fewest edits, one with the fewest swapped is taken.
std::vector<CopyColumn> alignCopy(const std::string& sent, const std::string& copied);

// The counts of an alignment, and of the two texts aligned.
CopyScore scoreOf(const std::vector<CopyColumn>& columns);
CopyScore scoreCopy(const std::string& sent, const std::string& copied);

// The form copies are compared in: capitals, single blanks, no blank at the ends.
std::string normalCopy(const std::string& text);

}  // namespace kl
