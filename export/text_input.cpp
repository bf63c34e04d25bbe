// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/text_input.h"

#include <algorithm>
#include <cstring>

#include "runtime/text.h"
#include "runtime/kana.h"
#include "runtime/utf8.h"

namespace kl::exporter {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isDoubleByteLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Converts folded text to CP932 character by character, so that a character
// the code page lacks is noted rather than turned into "?". A tab becomes a
// space.
std::string cp932Of(std::u32string_view text, Unconvertible& unconvertible) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out += c == U'\t' ? ' ' : static_cast<char>(c);
      continue;
    }
    const std::string one = utf8::encode(c);
    const std::string converted = cp932FromUtf8(one);
    if (c == U'\uFFFD' || converted == "?") {
      ++unconvertible.count;
      if (c == U'\uFFFD') ++unconvertible.invalid;
      if (std::find(unconvertible.characters.begin(), unconvertible.characters.end(), one) ==
          unconvertible.characters.end())
        unconvertible.characters.push_back(one);
      continue;
    }
    out += converted;
  }
  return out;
}

// Folds a piece of UTF-8 text and converts it to CP932.
std::string cp932OfFolded(std::string_view utf8, FoldState& state, Unconvertible& unconvertible) {
  return cp932Of(kana::fold(utf8::decode(utf8), state), unconvertible);
}

bool isBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
}

}  // namespace

bool isUtf8(std::string_view bytes) { return utf8::wellFormed(bytes); }

// --- scanning ------------------------------------------------------------------

void TextScan::add(std::string_view block) {
  if (firstNul_ < 0) {
    const size_t nul = block.find('\0');
    if (nul != std::string_view::npos) firstNul_ = bytes_ + static_cast<std::int64_t>(nul);
  }
  bytes_ += static_cast<std::int64_t>(block.size());
  if (!nonAscii_ && !isAscii(block)) nonAscii_ = true;
  if (!utf8_) return;
  std::string joined = carry_;
  joined.append(block);
  // Hold back a sequence that may go on in the next block: from the last
  // byte that starts a sequence, if it is within the last four.
  size_t cut = joined.size();
  for (size_t back = 1; back <= 4 && back <= joined.size(); ++back) {
    if (!isUtf8Continuation(static_cast<unsigned char>(joined[joined.size() - back]))) {
      cut = joined.size() - back;
      break;
    }
  }
  if (!isUtf8(std::string_view(joined).substr(0, cut))) utf8_ = false;
  carry_ = joined.substr(cut);
}

void TextScan::finish() {
  if (utf8_ && !isUtf8(carry_)) utf8_ = false;
  carry_.clear();
}

// --- folding -------------------------------------------------------------------

std::string foldKana(std::string_view utf8, FoldState& state) { return kana::foldUtf8(utf8, state); }

std::string foldKana(std::string_view utf8) { return kana::foldUtf8(utf8); }

// --- reading -------------------------------------------------------------------

TextReader::TextReader(ReadBlock read, bool utf8, std::size_t pieceBytes)
    : read_(std::move(read)), utf8_(utf8), pieceBytes_(std::max<std::size_t>(pieceBytes, 8)) {}

bool TextReader::fill() {
  if (atEnd_) return false;
  char block[65536];
  const std::size_t got = read_(block, sizeof block);
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  buffer_.append(block, got);
  return true;
}

// The largest cut at most `limit` bytes in that does not split a character.
std::size_t TextReader::safeCut(std::size_t limit) const {
  limit = std::min(limit, buffer_.size());
  if (utf8_) {
    std::size_t cut = limit;
    while (cut > 0 && limit - cut < 4 && isUtf8Continuation(static_cast<unsigned char>(buffer_[cut]))) --cut;
    return cut > 0 ? cut : limit;
  }
  std::size_t i = 0;
  while (i < limit) {
    const std::size_t length = isDoubleByteLead(static_cast<unsigned char>(buffer_[i])) ? 2 : 1;
    if (i + length > limit) break;
    i += length;
  }
  return i > 0 ? i : limit;
}

std::string TextReader::convert(std::string_view raw, bool endsLine) {
  const std::string unicode = utf8_ ? std::string(raw) : cp932_.decode(raw, endsLine);
  return cp932OfFolded(unicode, fold_, unconvertible_);
}

bool TextReader::next(TextPiece& piece) {
  if (first_) {
    first_ = false;
    while (buffer_.size() < kByteOrderMark.size() && fill()) {
    }
    if (std::string_view(buffer_).starts_with(kByteOrderMark)) buffer_.erase(0, kByteOrderMark.size());
  }
  for (;;) {
    const std::size_t end = buffer_.find_first_of("\r\n");
    if (end != std::string::npos && end <= pieceBytes_) {
      // A CR at the end of what was read may be the first half of CR LF.
      if (buffer_[end] == '\r' && end + 1 == buffer_.size() && fill()) continue;
      const std::size_t skip = buffer_[end] == '\r' && end + 1 < buffer_.size() && buffer_[end + 1] == '\n' ? 2 : 1;
      if (atLineStart_) fold_ = {};
      piece.startsLine = atLineStart_;
      piece.endsLine = true;
      piece.cp932 = convert(std::string_view(buffer_).substr(0, end), true);
      buffer_.erase(0, end + skip);
      atLineStart_ = true;
      return true;
    }
    if (buffer_.size() > pieceBytes_ || (atEnd_ && !buffer_.empty())) {
      const bool last = buffer_.size() <= pieceBytes_;
      const std::size_t cut = last ? buffer_.size() : safeCut(pieceBytes_);
      if (atLineStart_) fold_ = {};
      piece.startsLine = atLineStart_;
      piece.endsLine = last;
      piece.cp932 = convert(std::string_view(buffer_).substr(0, cut), last);
      buffer_.erase(0, cut);
      atLineStart_ = last;
      return true;
    }
    if (fill()) continue;
    if (buffer_.empty() && !atLineStart_) {
      // The text ended inside a line whose pieces were all handed over.
      piece = {convert("", true), false, true};
      atLineStart_ = true;
      return true;
    }
    if (buffer_.empty()) return false;
  }
}

// --- whole texts -----------------------------------------------------------------

InputText textFromBytes(std::string_view bytes) {
  InputText result;
  const std::string_view body = bytes.starts_with(kByteOrderMark) ? bytes.substr(kByteOrderMark.size()) : bytes;
  result.utf8 = isUtf8(body);
  size_t at = 0;
  TextReader reader(
      [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, bytes.size() - at);
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return n;
      },
      result.utf8);
  TextPiece piece;
  std::string line;
  while (reader.next(piece)) {
    if (piece.startsLine) line.clear();
    line += piece.cp932;
    if (piece.endsLine && !isBlank(line)) result.sentences.push_back(line);
  }
  result.unconvertible = reader.unconvertible().characters;
  result.unconvertibleCount = reader.unconvertible().count;
  return result;
}

std::string cp932OfUtf8Text(std::string_view utf8, Unconvertible& unconvertible) {
  std::string out;
  FoldState state;
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t end = utf8.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = utf8.size();
    state = {};
    out += cp932OfFolded(utf8.substr(start, end - start), state, unconvertible);
    if (end == utf8.size()) break;
    out += utf8[end];
    start = end + 1;
  }
  return out;
}

}  // namespace kl::exporter
