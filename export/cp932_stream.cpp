// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/cp932_stream.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace kl::exporter {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

iconv_t handle(void* cd) { return static_cast<iconv_t>(cd); }

}  // namespace

// glibc's "CP932" is the Microsoft variant, the one utf8FromCp932 reads.
Cp932Stream::Cp932Stream() : cd_(iconv_open("UTF-8", "CP932")) {
  if (handle(cd_) == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert CP932 to UTF-8");
}

Cp932Stream::~Cp932Stream() { iconv_close(handle(cd_)); }

std::string Cp932Stream::decode(std::string_view bytes, bool endsLine) {
  std::string in = std::move(waiting_);
  waiting_.clear();
  in.append(bytes);
  std::string out;
  iconv(handle(cd_), nullptr, nullptr, nullptr, nullptr);
  char* src = in.data();
  size_t srcLeft = in.size();
  char buffer[256];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t rc = iconv(handle(cd_), &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (errno == EINVAL && !endsLine) {
      // A character begun and not ended: its second byte is in the next piece.
      waiting_.assign(src, srcLeft);
      break;
    }
    // A byte that begins no character (or a lead byte the line ends after):
    // it alone is replaced, and the next byte is read again, as the whole
    // line's conversion reads it.
    out.append(kReplacement);
    ++src;
    --srcLeft;
    iconv(handle(cd_), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace kl::exporter
