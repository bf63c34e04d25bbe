// SPDX-License-Identifier: GPL-3.0-or-later
// Callsigns as they are heard on the air, for the callsign speed test and
// keylark-export's take-away drills.
//
// A call is drawn from a table of the prefix allocations most heard on the
// air (lessons/course_data/), each with the digits and suffix lengths its
// country gives; now and then a portable call (a prefix before a slash) or a
// /P, /M or /QRP after it. Japanese calls are the JA, JE to JR, 7J to 7N and 8J
// to 8N series, sent in the international code as they are on the air.
// Calls are plain ASCII.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kl {

class CallsignDraw {
 public:
  // `language`: 1 ENGLISH (the world's calls), 2 JAPANESE (Japanese calls).
  // The same seed draws the same calls.
  CallsignDraw(int language, std::uint64_t seed);
  // The next call, never one this draw has given before.
  std::string next();

 private:
  std::uint64_t random();  // the next 64 random bits
  int below(int n);        // 0 to n - 1, each as likely

  int language_;
  std::uint64_t state_;    // the seed's sequence, so far
  std::unordered_set<std::string> given_;
};

// Whether `call` is well formed by the prefix table: a known prefix with a
// digit its country uses, a suffix of a length it gives, and at most one of
// the rare portable forms.
bool wellFormedCall(std::string_view call, int language);

}  // namespace kl
