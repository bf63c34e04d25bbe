// Helpers every subsystem shares: number text, rounding, random numbers.
#pragma once

#include <cstdint>
#include <string>

namespace kl {

// A number as labels and messages show it: a leading blank for 0 and up, a
// minus sign otherwise, no decimal point for whole numbers (" 5", "-3", " 2.5").
std::string numberText(double value);

// Rounds to the nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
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

// INT(RND * n) + 1: a uniform choice from 1 to n.
int randomChoice(int n);

}  // namespace kl
