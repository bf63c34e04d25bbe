// SPDX-License-Identifier: GPL-3.0-or-later
// How a copied line is scored against the block that was sent: the two are
// aligned by the fewest edits, so that one character dropped or added costs
// one and does not shift every character after it into a wrong one.
#pragma once

#include <string>

namespace kl {

struct CopyScore {
  int sent = 0;     // characters sent (blanks between words count as one each)
  int right = 0;    // sent and copied in place
  int dropped = 0;  // sent, missing from the copy
  int added = 0;    // in the copy, never sent
  int swapped = 0;  // a different character copied in the place of one sent
};

// Both texts are CP932, a double-byte character one character (its second
// byte never read as a letter); a to z in the copy count as their capitals,
// runs of blanks as one blank, and blanks at either end are ignored. Of the
// alignments with the fewest edits, one with the most right characters, then
// with the fewest swapped, is taken.
CopyScore scoreCopy(const std::string& sent, const std::string& copied);

// The form copies are compared in: capitals, single blanks, no blank at the ends.
std::string normalCopy(const std::string& text);

}  // namespace kl
