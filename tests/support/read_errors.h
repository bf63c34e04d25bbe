// SPDX-License-Identifier: GPL-3.0-or-later
// How far a text read back is from the text sent, for the tests and benches
// of what reads a key.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kl::test {

// The fewest insertions, deletions and substitutions that turn `decoded` into
// `sent`, byte by byte, blanks counted like any character.
std::size_t editDistance(const std::string& sent, const std::string& decoded);

// For each byte of `sent`, whether an alignment of the fewest edits copies
// it into `decoded` unchanged, with nothing added just before it.
std::vector<bool> sentBytesRight(const std::string& sent, const std::string& decoded);

// From byte `from` of `sent` on: how many bytes until the next `run` are
// all read right (sentBytesRight); the bytes left after `from` if never.
std::size_t bytesUntilRightAgain(const std::string& sent, const std::string& decoded, std::size_t from,
                                 std::size_t run = 10);

}  // namespace kl::test
