// SPDX-License-Identifier: GPL-3.0-or-later
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <stdexcept>
#include <string_view>

#include "runtime/text.h"
#include "runtime/utf8.h"

namespace kl {
namespace {

// glibc's "CP932" is the Microsoft variant: 0x8160 is U+FF5E, 0x8149 U+FF01.
constexpr const char* kCodePage = "CP932";

// The length of the well-formed UTF-8 sequence at the start of `in`, or 0
// when it does not start with one (a stray continuation byte, an overlong
// form, a surrogate, a sequence cut short).
size_t wellFormedUtf8Length(std::string_view in) {
  return in.empty() ? 0 : static_cast<size_t>(std::max(0, utf8::sequenceLength(in)));
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; each input sequence it cannot convert becomes
  // `replacement`.
  std::string run(std::string_view in, std::string_view replacement, bool utf8Input) {
    std::string out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (rc != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: a character the code page lacks costs its whole
      // sequence, a byte that begins no well-formed sequence only itself;
      // either way one replacement, and what follows is read again.
      const size_t skip = utf8Input ? std::max<size_t>(1, wellFormedUtf8Length(std::string_view(src, srcLeft))) : 1;
      out.append(replacement);
      src += skip;
      srcLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string cp932FromUtf8(std::string_view utf8) {
  static Converter converter(kCodePage, "UTF-8");
  return converter.run(utf8, "?", true);
}

std::string utf8FromCp932(std::string_view cp932) {
  static Converter converter("UTF-8", kCodePage);
  return converter.run(cp932, "\xEF\xBF\xBD", false);
}

std::string shownFileName(std::string_view native) {
  std::string shown;
  std::size_t i = 0;
  while (i < native.size()) {
    const auto byte = static_cast<unsigned char>(native[i]);
    const std::size_t length = wellFormedUtf8Length(native.substr(i));
    const bool control = byte < 0x20 || byte == 0x7F ||
                         (length == 2 && byte == 0xC2 && static_cast<unsigned char>(native[i + 1]) < 0xA0);
    if (length == 0 || control) {
      static const char hex[] = "0123456789ABCDEF";
      for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) {
        const auto b = static_cast<unsigned char>(native[i + k]);
        shown += "\\x";
        shown += hex[b >> 4];
        shown += hex[b & 15];
      }
      i += std::max<std::size_t>(length, 1);
      continue;
    }
    shown.append(native.substr(i, length));
    i += length;
  }
  return shown;
}

const std::string& sj(const char* utf8Literal) {
  // Keyed by the text itself, not its address: the same text in two places
  // is converted once, and a buffer that holds another text later gets that
  // text's conversion. A map's values stay where they are, so the reference
  // handed out stays good. One program thread uses this.
  static std::map<std::string, std::string, std::less<>> cache;
  const std::string_view key(utf8Literal);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(std::string(key), cp932FromUtf8(key)).first;
  return it->second;
}

}  // namespace kl
