// SPDX-License-Identifier: GPL-3.0-or-later
// The kana rules: every written form of a kana folded to the half-width
// katakana the code table sounds, and the full-width forms shown for them.
#include <gtest/gtest.h>

#include "runtime/kana.h"
#include "runtime/utf8.h"

namespace kl::kana {
namespace {

TEST(Kana, GivenEveryFormOfAKanaWeShouldFoldItToTheTrainersHalfWidthKatakana) {
  struct Case {
    const char* what;
    const char* utf8;
    const char* folded;
  };
  const Case cases[] = {
      {"hiragana", "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん",
       "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ"},
      {"katakana", "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン",
       "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ"},
      {"half-width, as they are", "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳｨﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼｪﾋﾓｾｽﾝ ｰﾞﾟ｡｢｣､･",
       "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳｨﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼｪﾋﾓｾｽﾝ ｰﾞﾟ｡｢｣､･"},
      {"voiced hiragana", "がぎぐげござじずぜぞだぢづでどばびぶべぼゔ", "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞｳﾞ"},
      {"voiced katakana", "ガギグゲゴザジズゼゾダヂヅデドバビブベボヴ", "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞｳﾞ"},
      {"semi-voiced", "ぱぴぷぺぽパピプペポ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
      {"sound marks, spacing and combining", "か゛は゜ か\u3099は\u309A ｶﾞ", "ｶﾞﾊﾟ ｶﾞﾊﾟ ｶﾞ"},
      {"small hiragana", "ぁぃぅぇぉっゃゅょゎゕゖ", "ｱｲｳｴｵﾂﾔﾕﾖﾜｶｹ"},
      {"small katakana", "ァィゥェォッャュョヮヵヶ", "ｱｲｳｴｵﾂﾔﾕﾖﾜｶｹ"},
      // "ｨ" and "ｪ" are wi and we; "ｭ" and "ｮ" sound by rows of their own
      {"small half-width", "ｧｨｩｪｫｬｭｮｯ", "ｱｨｳｪｵﾔｭｮﾂ"},
      {"wi and we", "ゐゑヰヱ", "ｨｪｨｪ"},
      {"voiced wa, wi, we, wo", "ヷヸヹヺ", "ﾜﾞｨﾞｪﾞｦﾞ"},
      {"iteration marks", "こゝろ すゞめ バヽ ハヾ", "ｺｺﾛ ｽｽﾞﾒ ﾊﾞﾊ ﾊﾊﾞ"},
      {"iteration marks with no kana before them", "ゝ ゞA Aヽ ーヾ", "ヽ ヾA Aヽ ｰヾ"},
      {"marks and signs", "ー・「」、。", "ｰ･｢｣､｡"},
      {"full-width Latin, digits, signs, space", "ＡＢＣ　ｚ１２３？（）＼～", "ABC z123?()\\~"},
      {"circled and squared kana", "㋐㋼㋾ ㌔㍇ ゟヿ", "ｱｨｦ ｷﾛﾏﾝｼﾖﾝ ﾖﾘｺﾄ"},
      {"kanji and other signs, as they are", "漢字 ← ￥ é", "漢字 ← ￥ é"},
  };
  for (const Case& c : cases) EXPECT_EQ(foldUtf8(c.utf8), c.folded) << c.what;
}

TEST(Kana, GivenAKanaAtTheEndOfOnePieceWeShouldRepeatItForAnIterationMarkInTheNext) {
  FoldState state;
  EXPECT_EQ(foldUtf8("すが", state), "ｽｶﾞ");
  EXPECT_EQ(utf8::encode(fold(U"ゝゞ", state)), "ｶｶﾞ");  // a voiced kana is repeated plain, or voiced
  EXPECT_EQ(foldUtf8("A", state), "A");
  EXPECT_EQ(foldUtf8("ゞ", state), "ヾ");  // after the "A": nothing to repeat
}

TEST(Kana, GivenAHalfWidthCharacterWeShouldShowTheFullWidthFormThatFoldsBackToIt) {
  for (char32_t c = U'!'; c <= U'~'; ++c) EXPECT_EQ(fold(std::u32string(1, fullWidthOf(c))), std::u32string(1, c));
  // Small kana fold to full-size kana, so they are left out here.
  const std::u32string_view small = U"ｧｨｩｪｫｬｭｮｯ";
  for (char32_t c = U'｡'; c <= U'ﾟ'; ++c) {
    if (small.find(c) != std::u32string_view::npos) continue;
    EXPECT_NE(fullWidthOf(c), c) << static_cast<int>(c);
    EXPECT_EQ(fold(std::u32string(1, fullWidthOf(c))), std::u32string(1, c)) << static_cast<int>(c);
  }
  EXPECT_EQ(fullWidthOf(U'ｱ'), U'ア');
  EXPECT_EQ(fullWidthOf(U'ﾞ'), U'゛');
  EXPECT_EQ(fullWidthOf(U'漢'), U'漢');
  // Wi and we show as the kana they stand for, and fold back.
  EXPECT_EQ(shownKanaOf(U'ｨ'), U'ヰ');
  EXPECT_EQ(shownKanaOf(U'ｪ'), U'ヱ');
  EXPECT_EQ(shownKanaOf(U'ｱ'), U'ｱ');
  EXPECT_EQ(fold(U"ヰヱ"), U"ｨｪ");
}

TEST(Kana, GivenOneByteCp932CharactersWeShouldKnowTheirCodePoints) {
  EXPECT_EQ(fromCp932Byte('A'), U'A');
  EXPECT_EQ(fromCp932Byte(0xA1), U'｡');
  EXPECT_EQ(fromCp932Byte(0xB1), U'ｱ');
  EXPECT_EQ(fromCp932Byte(0xDF), U'ﾟ');
  for (unsigned char lead : {0x80, 0x81, 0xA0, 0xE0, 0xFF}) EXPECT_EQ(fromCp932Byte(lead), U'\uFFFD') << int(lead);
}

TEST(Utf8, GivenIllFormedBytesWeShouldReplaceEachMaximalPartByOneReplacementCharacter) {
  const struct {
    const char* bytes;
    std::u32string_view decoded;
  } cases[] = {
      {"A\x80" "B", U"A\uFFFDB"},                       // a stray continuation byte
      {"\xE3\x81", U"\uFFFD"},                         // a sequence cut short at the end
      {"\xE3\x81" "A", U"\uFFFDA"},                     // ... or by a byte that cannot follow
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                   // an overlong form
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},         // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF0\x9F\x98" "A\xF0\x9F\x98\x80", U"\uFFFDA\U0001F600"},
      {"ｲﾛﾊ", U"ｲﾛﾊ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::decode(c.bytes), c.decoded) << c.bytes;
    EXPECT_EQ(utf8::wellFormed(c.bytes), c.decoded.find(U'\uFFFD') == std::u32string_view::npos) << c.bytes;
  }
  EXPECT_EQ(utf8::encode(U"Aｱ\U0001F600"), "Aｱ\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace kl::kana
