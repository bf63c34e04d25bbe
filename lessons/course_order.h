// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which the course adds characters, per language.
#pragma once

#include <string>

namespace kl {

// The characters of the course of `language` (1 ENGLISH, 2 JAPANESE) in the
// order they are learnt, as CP932 bytes, one a character. The course starts
// with the first two. The reasoning behind the Japanese order is in
// docs/COURSE.md.
const std::string& courseOrder(int language);

// How many characters the course starts with.
constexpr int kCourseFirstCharacters = 2;

}  // namespace kl
