#include <iconv.h>

#include <cerrno>
#include <map>
#include <stdexcept>

#include "platform/text.h"

namespace kl {
namespace {

// glibc's "CP932" is the Microsoft variant: 0x8160 is U+FF5E, 0x8149 U+FF01.
constexpr const char* kCodePage = "CP932";

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; an unconvertible input sequence of `badInputBytes` bytes
  // becomes `replacement`.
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
      // EILSEQ or EINVAL: skip one input character and put the replacement.
      size_t skip = 1;
      if (utf8Input) {
        unsigned char lead = static_cast<unsigned char>(*src);
        skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        skip = std::min(skip, srcLeft);
      }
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

const std::string& sj(const char* utf8Literal) {
  // One program thread uses this; literals have stable addresses.
  static std::map<const char*, std::string> cache;
  auto it = cache.find(utf8Literal);
  if (it == cache.end()) it = cache.emplace(utf8Literal, cp932FromUtf8(utf8Literal)).first;
  return it->second;
}

}  // namespace kl
