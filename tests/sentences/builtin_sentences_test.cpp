// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in sets as start-up stores them, byte for byte.
#include <array>

#include "sentences_fixture.h"

namespace kl {
namespace {

using BuiltinSentences = SentencesTest;

TEST_F(BuiltinSentences, GivenStartUpWeShouldHoldTenSentencesPerLanguageWithTheirByteCounts) {
  EXPECT_EQ(sentenceStore.englishCount, 10);
  EXPECT_EQ(sentenceStore.japaneseCount, 10);
  EXPECT_EQ(sentenceStore.skipDefaults, 0);
  const std::array<std::size_t, 10> englishBytes{149, 166, 152, 163, 144, 88, 155, 182, 123, 163};
  const std::array<std::size_t, 10> japaneseBytes{99, 91, 89, 88, 85, 78, 88, 120, 91, 107};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(slot(1 + i).size(), englishBytes[i]) << "slot " << 1 + i;
    EXPECT_EQ(slot(101 + i).size(), japaneseBytes[i]) << "slot " << 101 + i;
  }
  for (int n = 11; n <= 99; ++n) EXPECT_EQ(slot(n), "") << "slot " << n;
  for (int n = 111; n <= 199; ++n) EXPECT_EQ(slot(n), "") << "slot " << n;
}

TEST_F(BuiltinSentences, GivenStartUpWeShouldHoldTheFirstLastAndShortestSentencesAndThePoolsExactly) {
  EXPECT_EQ(slot(1),
            "THE TRANSMITTER IS A SENDING DEVICE AND IT SENDS A RADIO FREQUENCY SIGNAL TO A TRANSMITTING ANTENNA AND "
            "THE ANTENNA RADIATETS THE SIGNAL INTO THE AIR");
  EXPECT_EQ(slot(10),
            "A STATION HAVING A DISTRESS OR URGENCY COMMUNICATION TO TRANSMIT SHALL BE ENTITLED TO INTERRUPT AT ANY "
            "TIME ANY TRANSMISSION IN PROGRESS WHICH IS OF LOWER PRIORITY");
  EXPECT_EQ(slot(0), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // Written as bytes here, so that the test does not share the source's conversion.
  EXPECT_EQ(slot(106),
            "\xBB\xB2\xB7\xDD\xC4\xBC\xA6\xC4\xC2\xC0\xBE\xB2\xB6\xA4\xB5\xD3\xC2\xC3\xB2\xD9\xBA\xC4\xA6\xD3\xBC\xDE"
            "\xC6\xBD\xD9\xBA\xC4\xD4\xBA\xC4\xCA\xDE\xC6\xBD\xD9\xBA\xC4\xB6\xDE\xA4\xB5\xD3\xB3\xD6\xB3\xC6\xC3\xDE"
            "\xB7\xC5\xB8\xC5\xC2\xC3\xB7\xC0\xC9\xB6\xDE\xA4\xC0\xB2\xCD\xDD\xBB\xCB\xDE\xBC\xB8\xB5\xD3\xB2\xCF\xBD");
  EXPECT_EQ(slot(100),
            "\xB2\xDB\xCA\xC6\xCE\xCD\xC4\xC1\xD8\xC7\xD9\xA6\xDC\xB6\xD6\xC0\xDA\xBF\xC2\xC8\xC5\xD7\xD1\xB3\xA8\xC9"
            "\xB5\xB8\xD4\xCF\xB9\xCC\xBA\xB4\xC3\xB1\xBB\xB7\xD5\xD2\xD0\xBC\xAA\xCB\xD3\xBE\xBD\xDD");
  EXPECT_EQ(slot(101).substr(0, 4), "\xBB\xB2\xB7\xDD");  // ｻｲｷﾝ
  EXPECT_EQ(slot(110).substr(slot(110).size() - 3), "\xC3\xDE\xBD");  // ...ﾃﾞｽ
}

TEST_F(BuiltinSentences, GivenStartUpWeShouldHoldOnlyTheCharactersEachSetAllows) {
  for (int n = 1; n <= 10; ++n) {
    for (char c : slot(n)) EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == ' ') << "slot " << n;
    EXPECT_EQ(slot(n).find("  "), std::string::npos) << "slot " << n;
  }
  for (int n = 101; n <= 110; ++n) {
    for (char c : slot(n)) {
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE((b >= 0xA1 && b <= 0xDF) || c == '0' || c == '1' || c == '2' || c == '5') << "slot " << n;
    }
  }
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}) {
    ASSERT_FALSE(slot(n).empty());
    EXPECT_NE(slot(n).front(), ' ');
    EXPECT_NE(slot(n).front(), '@');
  }
}

}  // namespace
}  // namespace kl
