#include "export/text_input.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/text.h"

namespace kl::exporter {
namespace {

// Wabun sends a small kana as its full-size kana; the half-width set has no
// wi and we, for which the trainer's texts use the small "ｨ" and "ｪ".
constexpr const char16_t* kWabunRules =
    u"ァ > ア; ィ > イ; ゥ > ウ; ェ > エ; ォ > オ; ッ > ツ; ャ > ヤ; ュ > ユ; ョ > ヨ;"
    u"ヮ > ワ; ヵ > カ; ヶ > ケ; ヰ > ｨ; ヱ > ｪ;";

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

bool isBlankLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
}

// Converts one line of folded UTF-8 to CP932 character by character, so that a
// character the code page lacks is noted rather than turned into "?".
std::string cp932Line(std::string_view utf8, InputText& text) {
  std::string out;
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(utf8.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    const std::string_view one = utf8.substr(static_cast<size_t>(start), static_cast<size_t>(i - start));
    const std::string converted = c == U'\t' ? std::string(" ") : cp932FromUtf8(one);
    if (c < 0 || c == 0xFFFD || (converted == "?" && c != U'?')) {
      ++text.unconvertibleCount;
      if (std::find(text.unconvertible.begin(), text.unconvertible.end(), one) == text.unconvertible.end())
        text.unconvertible.emplace_back(one);
      continue;
    }
    out += converted;
  }
  return out;
}

}  // namespace

bool isUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string foldKana(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  folder().transliterate(text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

InputText textFromBytes(std::string_view bytes) {
  InputText result;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  result.utf8 = isUtf8(bytes);
  const std::string unicode = result.utf8 ? std::string(bytes) : utf8FromCp932(bytes);
  const std::string folded = foldKana(unicode);

  size_t start = 0;
  while (start <= folded.size()) {
    size_t end = folded.find_first_of("\r\n", start);
    if (end == std::string::npos) end = folded.size();
    const std::string line = cp932Line(std::string_view(folded).substr(start, end - start), result);
    if (!isBlankLine(line)) result.sentences.push_back(line);
    if (end < folded.size() && folded[end] == '\r' && end + 1 < folded.size() && folded[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return result;
}

}  // namespace kl::exporter
