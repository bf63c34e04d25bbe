// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/basic.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <random>

#include "runtime/failure.h"

namespace kl {
namespace {

// Seeded from several words of the system's entropy, not one.
std::mt19937_64& generator() {
  static std::mt19937_64 engine = [] {
    std::random_device entropy;
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy()};
    return std::mt19937_64(seed);
  }();
  return engine;
}

struct RandomScript {
  std::deque<double> values;
};

RandomScript& script() {
  static RandomScript s;
  return s;
}

}  // namespace

std::string numberText(double value) {
  char digits[64];
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(std::fabs(value)));
  } else {
    // Single precision, as the shown values are: at most 7 significant digits.
    std::snprintf(digits, sizeof digits, "%.7g", std::fabs(value));
  }
  std::string text = value < 0 ? "-" : " ";
  text += digits;
  return text;
}

long long roundHalfAway(double value) {
  // 2^63 is exact in a double; anything from it on (or not a number) has no
  // long long to go to.
  const double rounded = std::round(value);
  if (!(rounded >= -0x1p63 && rounded < 0x1p63)) fail(errOverflow, "does not fit 64 bits");
  return static_cast<long long>(rounded);
}

std::int16_t toInt16(double value) {
  if (!std::isfinite(value)) fail(errOverflow, "not a number");
  const double rounded = std::round(value);
  if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
    fail(errOverflow, "does not fit 16 bits");
  return static_cast<std::int16_t>(rounded);
}

double leadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') digits = true;
    else if (c == '.' && !point) point = true;
    else break;
  }
  if (!digits) return 0;
  return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

double rnd() {
  std::deque<double>& scripted = script().values;
  if (!scripted.empty()) {
    const double value = scripted.front();
    scripted.pop_front();
    return value;
  }
  return static_cast<double>(generator()() >> 11) * 0x1.0p-53;
}

void scriptRandom(std::vector<double> values) { script().values.assign(values.begin(), values.end()); }

std::size_t scriptedRandomLeft() { return script().values.size(); }

void seedRandom(std::uint64_t seed) { generator().seed(seed); }

int randomChoice(int n) { return static_cast<int>(std::floor(rnd() * n)) + 1; }

}  // namespace kl
