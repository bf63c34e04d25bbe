#include "export/text_input.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "runtime/text.h"

namespace kl::exporter {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Wabun sends a small kana as its full-size kana; the half-width set has no
// wi and we, for which the trainer's texts use the small "ｨ" and "ｪ". The
// voiced vi and ve are wi and we with the voiced-sound mark.
constexpr const char16_t* kWabunRules =
    u"ァ > ア; ィ > イ; ゥ > ウ; ェ > エ; ォ > オ; ッ > ツ; ャ > ヤ; ュ > ユ; ョ > ヨ;"
    u"ヮ > ワ; ヵ > カ; ヶ > ケ; ゕ > カ; ゖ > ケ; ヰ > ｨ; ヱ > ｪ; ヸ > ｨﾞ; ヹ > ｪﾞ;"
    u"゛ > ﾞ; ゜ > ﾟ;";

// Half-width katakana (U+FF61..U+FF9F) are left out: they are already the
// trainer's own characters, and Hiragana-Katakana would widen them.
std::unique_ptr<icu::Transliterator> makeFolder() {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError{};
  std::unique_ptr<icu::Transliterator> wabun(icu::Transliterator::createFromRules(
      "KeylarkWabun", icu::UnicodeString(kWabunRules), UTRANS_FORWARD, parseError, status));
  if (U_FAILURE(status)) throw std::runtime_error(std::string("kana rules: ") + u_errorName(status));
  icu::Transliterator::registerInstance(wabun.release());
  std::unique_ptr<icu::Transliterator> folder(icu::Transliterator::createInstance(
      "[^\\uFF61-\\uFF9F]; Hiragana-Katakana; KeylarkWabun; Fullwidth-Halfwidth", UTRANS_FORWARD, status));
  if (U_FAILURE(status)) throw std::runtime_error(std::string("kana folding: ") + u_errorName(status));
  return folder;
}

icu::Transliterator& folder() {
  static std::unique_ptr<icu::Transliterator> instance = makeFolder();
  return *instance;
}

constexpr char32_t kVoicedMark = U'ﾞ', kSemiVoicedMark = U'ﾟ';

// A half-width kana letter (not a sign, not a sound mark).
bool isHalfWidthKana(char32_t c) { return (c >= U'ｦ' && c <= U'ｯ') || (c >= U'ｱ' && c <= U'ﾝ'); }

// The half-width small kana that Wabun sends as their full-size kana; "ｨ" and
// "ｪ" are wi and we in the trainer's texts, "ｭ" and "ｮ" sound by their own rows.
char32_t fullSize(char32_t c) {
  switch (c) {
    case U'ｧ': return U'ｱ';
    case U'ｩ': return U'ｳ';
    case U'ｫ': return U'ｵ';
    case U'ｬ': return U'ﾔ';
    case U'ｯ': return U'ﾂ';
    default: return c;
  }
}

void appendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  std::int32_t length = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<std::uint8_t*>(bytes), length, 4, static_cast<UChar32>(c), error);
  if (!error) out.append(bytes, static_cast<size_t>(length));
}

// The small half-width kana and the iteration marks, after the folding proper.
std::string finishFold(std::string_view utf8, FoldState& state) {
  std::string out;
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 u = 0;
    U8_NEXT(bytes, i, length, u);
    auto c = static_cast<char32_t>(u);
    const bool iteration = c == U'ヽ' || c == U'ゝ';
    const bool voicedIteration = c == U'ヾ' || c == U'ゞ';
    if ((iteration || voicedIteration) && state.lastKana != 0) {
      appendUtf8(out, state.lastKana);
      if (voicedIteration) appendUtf8(out, kVoicedMark);
      continue;
    }
    c = fullSize(c);
    if (isHalfWidthKana(c)) state.lastKana = c;
    else if (c != kVoicedMark && c != kSemiVoicedMark) state.lastKana = 0;
    appendUtf8(out, c);
  }
  return out;
}

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isDoubleByteLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Converts folded UTF-8 to CP932 character by character, so that a character
// the code page lacks is noted rather than turned into "?". A tab becomes a
// space.
std::string cp932Of(std::string_view utf8, Unconvertible& unconvertible) {
  std::string out;
  out.reserve(utf8.size());
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(utf8.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  while (i < length) {
    if (bytes[i] < 0x80) {
      out += bytes[i] == '\t' ? ' ' : static_cast<char>(bytes[i]);
      ++i;
      continue;
    }
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    const std::string_view one = utf8.substr(static_cast<size_t>(start), static_cast<size_t>(i - start));
    const std::string converted = c < 0 ? std::string("?") : cp932FromUtf8(one);
    if (c < 0 || c == 0xFFFD || converted == "?") {
      ++unconvertible.count;
      if (c < 0 || c == 0xFFFD) ++unconvertible.invalid;
      if (std::find(unconvertible.characters.begin(), unconvertible.characters.end(), one) ==
          unconvertible.characters.end())
        unconvertible.characters.emplace_back(one);
      continue;
    }
    out += converted;
  }
  return out;
}

bool isBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
}

}  // namespace

bool isUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t i = 0;
  while (i < length) {
    if (data[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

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

std::string foldKana(std::string_view utf8, FoldState& state) {
  if (isAscii(utf8)) {
    if (!utf8.empty()) state.lastKana = 0;
    return std::string(utf8);
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  folder().transliterate(text);
  std::string folded;
  text.toUTF8String(folded);
  return finishFold(folded, state);
}

std::string foldKana(std::string_view utf8) {
  FoldState state;
  return foldKana(utf8, state);
}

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

std::string TextReader::convert(std::string_view raw) {
  const std::string unicode = utf8_ ? std::string(raw) : utf8FromCp932(raw);
  return cp932Of(foldKana(unicode, fold_), unconvertible_);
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
      piece.cp932 = convert(std::string_view(buffer_).substr(0, end));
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
      piece.cp932 = convert(std::string_view(buffer_).substr(0, cut));
      buffer_.erase(0, cut);
      atLineStart_ = last;
      return true;
    }
    if (fill()) continue;
    if (buffer_.empty() && !atLineStart_) {
      // The text ended inside a line whose pieces were all handed over.
      piece = {"", false, true};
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
    out += cp932Of(foldKana(utf8.substr(start, end - start), state), unconvertible);
    if (end == utf8.size()) break;
    out += utf8[end];
    start = end + 1;
  }
  return out;
}

}  // namespace kl::exporter
