// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers every subsystem shares: number text, rounding, random numbers.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

namespace kl {

// A number as labels and messages show it: a leading blank for 0 and up, a
// minus sign otherwise, no decimal point for whole numbers (" 5", "-3", " 2.5").
std::string numberText(double value);

// Rounds to the nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
// A value beyond the range of long long, or not a number, fails with errOverflow.
long long roundHalfAway(double value);

// Stores a computed value in a 16-bit integer: rounded, halves away from
// zero; a value that does not fit fails with errOverflow.
std::int16_t toInt16(double value);

// The leading number of a text: blanks skipped, the longest decimal number
// (sign, digits, one point) read, 0 when there is none ("  22.5x" -> 22.5).
double leadingNumber(const std::string& text);

// RND: uniform in [0, 1). Seeded once from the system's entropy source; tests
// seed it to replay a run.
double rnd();
void seedRandom(std::uint64_t seed);
// For tests: the next draws of rnd() are `values`, in order (each in [0, 1));
// after them the generator again. An empty list ends a script early.
void scriptRandom(std::vector<double> values);
// Draws of a script not yet taken.
std::size_t scriptedRandomLeft();

// INT(RND * n) + 1: a uniform choice from 1 to n.
int randomChoice(int n);

}  // namespace kl
