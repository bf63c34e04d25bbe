// SPDX-License-Identifier: GPL-3.0-or-later
// The CP932 conversions fed any bytes: what comes out as UTF-8 is always
// well-formed, a file name shown holds no control character, and UTF-8 to
// CP932 and back never fails: it gives the text again wherever the code page
// has its characters, "?" for each it lacks, and the code page's own form of
// the few it shares one code between.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/text.h"
#include "fuzz/check.h"  // last: its check() is a macro

namespace {

// The length of the well-formed UTF-8 character at `i` (no overlong form, no
// surrogate, at most U+10FFFF), or 0.
std::size_t characterAt(std::string_view s, std::size_t i) {
  {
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
      return 0;
    }
    if (i + n > s.size()) return 0;
    if (n > 1 && (b(1) < low || b(1) > high)) return 0;
    for (std::size_t k = 2; k < n; ++k)
      if (b(k) < 0x80 || b(k) > 0xBF) return 0;
    return n;
  }
}

bool wellFormed(std::string_view s) {
  for (std::size_t i = 0, n = 0; i < s.size(); i += n)
    if ((n = characterAt(s, i)) == 0) return false;
  return true;
}

// The characters that share one code of the code page with another, and the
// one its code reads back as.
struct Shared {
  std::string_view character, readBack;
};
constexpr Shared kShared[] = {
    {"\u00A2", "\uFFE0"}, {"\u00A3", "\uFFE1"}, {"\u00A5", "\\"},     {"\u00AC", "\uFFE2"}, {"\u2014", "\u2015"},
    {"\u2016", "\u2225"}, {"\u203E", "~"},      {"\u2212", "\uFF0D"}, {"\u301C", "\uFF5E"},
};

// The tag characters U+E0000 to U+E007F (invisible marks for a language or a
// flag) are dropped by the conversion without a "?".
bool tagCharacter(std::string_view c) {
  return c.size() == 4 && static_cast<unsigned char>(c[0]) == 0xF3 && static_cast<unsigned char>(c[1]) == 0xA0 &&
         static_cast<unsigned char>(c[2]) <= 0x81;
}

// What UTF-8 to CP932 and back gives for a well-formed text, a character at
// a time.
std::string roundTripOf(std::string_view utf8) {
  std::string expected;
  for (std::size_t i = 0, n = 0; i < utf8.size(); i += n) {
    n = characterAt(utf8, i);
    const std::string_view c = utf8.substr(i, n);
    const std::string code = kl::cp932FromUtf8(c);
    const std::string back = kl::utf8FromCp932(code);
    if (back == c) {
      expected += c;  // the code page has it
      continue;
    }
    if (tagCharacter(c)) continue;
    const auto shared = std::find_if(std::begin(kShared), std::end(kShared), [&](const Shared& s) { return s.character == c; });
    if (shared != std::end(kShared)) {
      check(back == shared->readBack);
      expected += back;
      continue;
    }
    check(code == "?");  // a character the code page lacks
    expected += "?";
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string unicode = kl::utf8FromCp932(bytes);
  check(wellFormed(unicode));
  const std::string back = kl::cp932FromUtf8(unicode);
  check(wellFormed(kl::utf8FromCp932(back)));
  kl::cp932FromUtf8(bytes);  // bytes that need not be UTF-8 at all
  if (wellFormed(bytes)) check(kl::utf8FromCp932(kl::cp932FromUtf8(bytes)) == roundTripOf(bytes));

  const std::string shown = kl::shownFileName(bytes);
  check(wellFormed(shown));
  for (unsigned char c : shown) check(c >= 0x20 && c != 0x7F);
  return 0;
}
