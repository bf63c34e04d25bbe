// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/kana.h"

#include <string_view>
#include <unordered_map>

#include "runtime/utf8.h"

namespace kl::kana {
namespace {

// The full-width forms of the half-width katakana and signs U+FF61..U+FF9F,
// in code order: the one width table, read both ways.
constexpr std::u32string_view kFullWidthOfHalfWidth =
    U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
    U"ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
constexpr char32_t kFirstHalfWidth = U'｡';  // U+FF61

// Voiced and semi-voiced katakana, and the plain kana each is made from.
constexpr std::u32string_view kVoiced = U"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴヷヸヹヺ";
constexpr std::u32string_view kVoicedPlain = U"カキクケコサシスセソタチツテトハヒフヘホウワヰヱヲ";
constexpr std::u32string_view kSemiVoiced = U"パピプペポ";
constexpr std::u32string_view kSemiVoicedPlain = U"ハヒフヘホ";

// Small kana and the full-size kana Wabun sends for them.
constexpr std::u32string_view kSmall = U"ァィゥェォッャュョヮヵヶ";
constexpr std::u32string_view kSmallFullSize = U"アイウエオツヤユヨワカケ";
// Of the half-width small kana, "ｨ" and "ｪ" mean wi and we and "ｭ" "ｮ" have
// rows of their own: only these are made full-size.
constexpr std::u32string_view kHalfWidthSmall = U"ｧｩｫｬｯ";
constexpr std::u32string_view kHalfWidthSmallFullSize = U"ｱｳｵﾔﾂ";

// Wi and we have no half-width katakana: the trainer writes them small.
constexpr std::u32string_view kOldKana = U"ヰヱ";
constexpr std::u32string_view kOldKanaWritten = U"ｨｪ";

// The sound marks, spacing and combining, as the half-width marks.
constexpr char32_t kVoicedMark = U'ﾞ', kSemiVoicedMark = U'ﾟ';
constexpr char32_t kCombiningVoiced = 0x3099, kCombiningSemiVoiced = 0x309A;
constexpr char32_t kSpacingVoiced = U'゛', kSpacingSemiVoiced = U'゜';

// Hiragana U+3041..U+3096 and the iteration marks U+309D..U+309E sit 0x60
// below their katakana.
constexpr char32_t kHiraganaToKatakana = 0x60;
constexpr char32_t kIteration = U'ヽ', kVoicedIteration = U'ヾ';

// Full-width ASCII U+FF01..U+FF5E, and the ideographic space.
constexpr char32_t kFirstFullWidthAscii = 0xFF01, kLastFullWidthAscii = 0xFF5E;
constexpr char32_t kIdeographicSpace = 0x3000;

// Kana written as one character for several: the circled katakana
// U+32D0..U+32FE, the squared words U+3300..U+3357, two ligatures and the
// squared "ほか".
constexpr std::u32string_view kCircled =
    U"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヰヱヲ";
constexpr char32_t kFirstCircled = 0x32D0;
constexpr std::u32string_view kSquared[] = {
    U"アパート", U"アルファ", U"アンペア", U"アール", U"イニング", U"インチ", U"ウォン", U"エスクード",
    U"エーカー", U"オンス", U"オーム", U"カイリ", U"カラット", U"カロリー", U"ガロン", U"ガンマ",
    U"ギガ", U"ギニー", U"キュリー", U"ギルダー", U"キロ", U"キログラム", U"キロメートル", U"キロワット",
    U"グラム", U"グラムトン", U"クルゼイロ", U"クローネ", U"ケース", U"コルナ", U"コーポ", U"サイクル",
    U"サンチーム", U"シリング", U"センチ", U"セント", U"ダース", U"デシ", U"ドル", U"トン",
    U"ナノ", U"ノット", U"ハイツ", U"パーセント", U"パーツ", U"バーレル", U"ピアストル", U"ピクル",
    U"ピコ", U"ビル", U"ファラッド", U"フィート", U"ブッシェル", U"フラン", U"ヘクタール", U"ペソ",
    U"ペニヒ", U"ヘルツ", U"ペンス", U"ページ", U"ベータ", U"ポイント", U"ボルト", U"ホン",
    U"ポンド", U"ホール", U"ホーン", U"マイクロ", U"マイル", U"マッハ", U"マルク", U"マンション",
    U"ミクロン", U"ミリ", U"ミリバール", U"メガ", U"メガトン", U"メートル", U"ヤード", U"ヤール",
    U"ユアン", U"リットル", U"リラ", U"ルピー", U"ルーブル", U"レム", U"レントゲン", U"ワット",
};
constexpr char32_t kFirstSquared = 0x3300;
constexpr struct {
  char32_t ligature;
  std::u32string_view kana;
} kLigatures[] = {{U'ゟ', U"ヨリ"}, {U'ヿ', U"コト"}, {U'\U0001F200', U"ほか"}};

using FoldTable = std::unordered_map<char32_t, std::u32string>;

void addPairs(FoldTable& table, std::u32string_view from, std::u32string_view to) {
  for (std::size_t i = 0; i < from.size(); ++i) table[from[i]] = std::u32string(1, to[i]);
}

// Folds one character through the table until nothing changes.
std::u32string foldedBy(const FoldTable& table, char32_t c) {
  const auto it = table.find(c);
  if (it == table.end()) return std::u32string(1, c);
  std::u32string out;
  for (char32_t part : it->second) out += part == c ? std::u32string(1, c) : foldedBy(table, part);
  return out;
}

// What each character folds to, from the rules above, resolved to the end:
// every value is made of characters that fold to themselves.
FoldTable buildFoldTable() {
  FoldTable rules;
  for (std::size_t i = 0; i < kFullWidthOfHalfWidth.size(); ++i)
    rules[kFullWidthOfHalfWidth[i]] = std::u32string(1, kFirstHalfWidth + static_cast<char32_t>(i));
  for (std::size_t i = 0; i < kVoiced.size(); ++i) rules[kVoiced[i]] = {kVoicedPlain[i], kVoicedMark};
  for (std::size_t i = 0; i < kSemiVoiced.size(); ++i) rules[kSemiVoiced[i]] = {kSemiVoicedPlain[i], kSemiVoicedMark};
  addPairs(rules, kSmall, kSmallFullSize);
  addPairs(rules, kHalfWidthSmall, kHalfWidthSmallFullSize);
  addPairs(rules, kOldKana, kOldKanaWritten);
  for (char32_t mark : {kCombiningVoiced, kSpacingVoiced}) rules[mark] = std::u32string(1, kVoicedMark);
  for (char32_t mark : {kCombiningSemiVoiced, kSpacingSemiVoiced}) rules[mark] = std::u32string(1, kSemiVoicedMark);
  for (char32_t h = U'ぁ'; h <= U'ゖ'; ++h) rules[h] = std::u32string(1, h + kHiraganaToKatakana);
  for (char32_t h : {U'ゝ', U'ゞ'}) rules[h] = std::u32string(1, h + kHiraganaToKatakana);
  for (char32_t c = kFirstFullWidthAscii; c <= kLastFullWidthAscii; ++c)
    rules[c] = std::u32string(1, c - kFirstFullWidthAscii + U'!');
  rules[kIdeographicSpace] = U" ";
  for (std::size_t i = 0; i < kCircled.size(); ++i)
    rules[kFirstCircled + static_cast<char32_t>(i)] = std::u32string(1, kCircled[i]);
  for (std::size_t i = 0; i < std::size(kSquared); ++i)
    rules[kFirstSquared + static_cast<char32_t>(i)] = std::u32string(kSquared[i]);
  for (const auto& l : kLigatures) rules[l.ligature] = std::u32string(l.kana);

  FoldTable resolved;
  for (const auto& [c, ignored] : rules) resolved[c] = foldedBy(rules, c);
  return resolved;
}

const FoldTable& foldTable() {
  static const FoldTable table = buildFoldTable();
  return table;
}

// A half-width kana letter: not a sign, not a sound mark, not "ｰ".
bool isHalfWidthKanaLetter(char32_t c) { return (c >= U'ｦ' && c <= U'ｯ') || (c >= U'ｱ' && c <= U'ﾝ'); }

// Appends one folded character, repeating the last kana for an iteration mark.
void appendFolded(std::u32string& out, char32_t c, FoldState& state) {
  if ((c == kIteration || c == kVoicedIteration) && state.lastKana != 0) {
    out += state.lastKana;
    if (c == kVoicedIteration) out += kVoicedMark;
    return;
  }
  if (isHalfWidthKanaLetter(c)) state.lastKana = c;
  else if (c != kVoicedMark && c != kSemiVoicedMark) state.lastKana = 0;
  out += c;
}

bool isAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::u32string fold(std::u32string_view text, FoldState& state) {
  const FoldTable& table = foldTable();
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    const auto it = c < 0x80 ? table.end() : table.find(c);
    if (it == table.end()) {
      appendFolded(out, c, state);
      continue;
    }
    for (char32_t part : it->second) appendFolded(out, part, state);
  }
  return out;
}

std::u32string fold(std::u32string_view text) {
  FoldState state;
  return fold(text, state);
}

std::string foldUtf8(std::string_view utf8, FoldState& state) {
  if (isAscii(utf8)) {
    if (!utf8.empty()) state.lastKana = 0;
    return std::string(utf8);
  }
  return utf8::encode(fold(utf8::decode(utf8), state));
}

std::string foldUtf8(std::string_view utf8) {
  FoldState state;
  return foldUtf8(utf8, state);
}

char32_t fullWidthOf(char32_t c) {
  if (c >= U'!' && c <= U'~') return c - U'!' + kFirstFullWidthAscii;
  if (c >= kFirstHalfWidth && c < kFirstHalfWidth + kFullWidthOfHalfWidth.size())
    return kFullWidthOfHalfWidth[c - kFirstHalfWidth];
  return c;
}

char32_t shownKanaOf(char32_t c) {
  const std::size_t at = kOldKanaWritten.find(c);
  return at == std::u32string_view::npos ? c : kOldKana[at];
}

char32_t fromCp932Byte(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xA1 && byte <= 0xDF) return kFirstHalfWidth + (byte - 0xA1);
  return U'\uFFFD';
}

}  // namespace kl::kana
