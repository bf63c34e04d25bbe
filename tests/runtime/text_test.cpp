// SPDX-License-Identifier: GPL-3.0-or-later
// CP932 texts: literals, and round trips through Unicode.
#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/text.h"

namespace kl {
namespace {

TEST(Cp932, GivenEveryHalfWidthKatakanaWeShouldRoundTripItAsOneByte) {
  for (int byte = 0xA1; byte <= 0xDF; ++byte) {
    const std::string cp932(1, static_cast<char>(byte));
    const std::string utf8 = utf8FromCp932(cp932);
    // U+FF61..U+FF9F, three bytes of UTF-8 each.
    ASSERT_EQ(utf8.size(), 3u) << byte;
    EXPECT_EQ(cp932FromUtf8(utf8), cp932) << byte;
  }
}

TEST(Cp932, GivenFullWidthMarksWeShouldUseTheMicrosoftMapping) {
  struct Case {
    const char* utf8;
    const char* cp932;
  };
  const Case cases[] = {
      {"→", "\x81\xA8"}, {"！", "\x81\x49"}, {"～", "\x81\x60"},  // U+FF5E, not U+301C
      {"？", "\x81\x48"}, {"▲", "\x81\xA3"}, {"▼", "\x81\xA5"},
      {"説明", "\x90\xE0\x96\xBE"}, {"閉じる", "\x95\xC2\x82\xB6\x82\xE9"},
      {"ヰ", "\x83\x90"}, {"ヱ", "\x83\x91"}, {"ｲﾛﾊ", "\xB2\xDB\xCA"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp932FromUtf8(c.utf8), c.cp932) << c.utf8;
    EXPECT_EQ(utf8FromCp932(c.cp932), c.utf8) << c.utf8;
  }
}

TEST(Cp932, GivenALiteralWeShouldConvertItOnceAndKeepIt) {
  const char* literal = "ＭＳ ゴシック";
  const std::string& first = sj(literal);
  EXPECT_EQ(first, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
  EXPECT_EQ(&sj(literal), &first);  // the same string, not a new conversion
}

TEST(Cp932, GivenTheSameTextAtAnotherAddressOrAnotherTextAtTheSameWeShouldConvertByContent) {
  // Two copies of one text share one conversion.
  char copy[] = "説明";
  EXPECT_EQ(&sj(copy), &sj("説明"));
  // A buffer that later holds another text gets that text, not the old one.
  char buffer[16] = "説明";
  EXPECT_EQ(sj(buffer), "\x90\xE0\x96\xBE");
  std::snprintf(buffer, sizeof buffer, "%s", "閉じる");
  EXPECT_EQ(sj(buffer), "\x95\xC2\x82\xB6\x82\xE9");
}

TEST(Cp932, GivenTextTheCodePageLacksWeShouldReplaceItNotDropIt) {
  EXPECT_EQ(cp932FromUtf8("A\xF0\x9F\x8E\xB5" "B"), "A?B");  // a musical note emoji
  EXPECT_EQ(utf8FromCp932("A\x81"), "A\xEF\xBF\xBD");          // a lone lead byte
  EXPECT_EQ(cp932FromUtf8("ASCII 32..126 ~"), "ASCII 32..126 ~");
}

TEST(Cp932, GivenMalformedUtf8WeShouldReplaceEachBadByteAndKeepWhatFollows) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp932;
  };
  const Case cases[] = {
      {"a byte that is never UTF-8", "\xFF" "ABCD", "?ABCD"},
      {"a four-byte lead before ASCII", "\xF0" "ABC", "?ABC"},
      {"a three-byte lead before ASCII", "\xE3" "AB", "?AB"},
      {"a lead cut short by ASCII", "\xE3\x81" "A", "??A"},
      {"a stray continuation byte", "A\x80" "B", "A?B"},
      {"an overlong slash", "\xC0\xAF" "/", "\?\?/"},
      {"a surrogate", "\xED\xA0\x80" "Z", "???Z"},
      {"a lead at the very end", "AB\xE3", "AB?"},
      {"a bad byte before kana", "\xFF" "ｱ", "?\xB1"},
      {"a character CP932 lacks is one replacement", "/home/op/Übungen", "/home/op/?bungen"},
  };
  for (const Case& c : cases) EXPECT_EQ(cp932FromUtf8(c.utf8), c.cp932) << c.name;
}

}  // namespace
}  // namespace kl
