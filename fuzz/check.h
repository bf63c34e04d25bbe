// SPDX-License-Identifier: GPL-3.0-or-later
// The one check of every fuzz target: a failed check is a finding; its line
// is said, then libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kl::fuzz {

inline void checkAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

}  // namespace kl::fuzz

#define check(ok) ::kl::fuzz::checkAt((ok), __LINE__)
