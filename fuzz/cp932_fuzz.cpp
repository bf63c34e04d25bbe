// SPDX-License-Identifier: GPL-3.0-or-later
// The CP932 conversions fed any bytes: what comes out as UTF-8 is always
// well-formed, a file name shown holds no control character, and UTF-8 to
// CP932 and back never fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace {

// A failed check is a finding: its line is said, then libFuzzer keeps the input.
void checkAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}
#define check(ok) checkAt((ok), __LINE__)

// Well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool wellFormed(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = b(0);
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) n = 1;
    else if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
      n = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      n = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    if (n > 1 && (b(1) < low || b(1) > high)) return false;
    for (std::size_t k = 2; k < n; ++k)
      if (b(k) < 0x80 || b(k) > 0xBF) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string unicode = kl::utf8FromCp932(bytes);
  check(wellFormed(unicode));
  const std::string back = kl::cp932FromUtf8(unicode);
  check(wellFormed(kl::utf8FromCp932(back)));
  kl::cp932FromUtf8(bytes);  // bytes that need not be UTF-8 at all

  const std::string shown = kl::shownFileName(bytes);
  check(wellFormed(shown));
  for (unsigned char c : shown) check(c >= 0x20 && c != 0x7F);
  return 0;
}
