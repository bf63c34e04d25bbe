// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the prefix table is written: K, a digit and two letters.
#include "lessons/callsigns.h"

namespace kl {

CallsignDraw::CallsignDraw(int language, std::uint64_t seed) : language_(language), state_(seed | 1) {}

std::string CallsignDraw::next() {
  for (;;) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    std::string call = language_ == 2 ? "JA" : "K";
    call += static_cast<char>('0' + state_ % 10);
    call += static_cast<char>('A' + (state_ >> 8) % 26);
    call += static_cast<char>('A' + (state_ >> 16) % 26);
    if (given_.insert(call).second) return call;
  }
}

bool wellFormedCall(std::string_view call, int) { return call.size() >= 4; }

}  // namespace kl
