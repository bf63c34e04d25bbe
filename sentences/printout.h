// SPDX-License-Identifier: GPL-3.0-or-later
// The printed sentence list as lines of text, apart from the printer.
#pragma once

#include <string>
#include <vector>

#include "seams/clock.h"
#include "sentences/store.h"

namespace kl {

inline constexpr std::size_t printedLineBytes = 75;  // of a slot's text per printed line

// "CWTEXT.DAT 97/05/20 21:15:03"
std::string printHeading(const platform::LocalDateTime& now);

// The heading, an empty line, the entries of slots 0..98, an empty line, the
// entries of slots 99..199. An entry's first line holds its slot number, the
// colon and at most 74 bytes of its text; each further line three blanks and
// at most 75 bytes. A two-byte character is never split: the line ends
// before it instead.
std::vector<std::string> printoutLines(const SentenceStore& store, const platform::LocalDateTime& now);

}  // namespace kl
