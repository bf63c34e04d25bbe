// Reading a text file: the encoding, the kana, the lines.
#include <gtest/gtest.h>

#include "export/progress.h"
#include "export/text_input.h"
#include "export/text_notes.h"
#include "platform/text.h"

namespace kl::exporter {
namespace {

TEST(TextInput, GivenKanaInAnyFormWeShouldFoldThemToTheTrainersHalfWidthKatakana) {
  struct Case {
    const char* utf8;
    const char* folded;
  };
  const Case cases[] = {
      {"いろは", "ｲﾛﾊ"},         {"イロハ", "ｲﾛﾊ"},          {"ｲﾛﾊ", "ｲﾛﾊ"},
      {"がぎぐげご", "ｶﾞｷﾞｸﾞｹﾞｺﾞ"}, {"ぱぴぷぺぽ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"}, {"ヴ", "ｳﾞ"},
      {"ゐゑヰヱ", "ｨｪｨｪ"},      // wi and we, written as the trainer writes them
      {"きゃっ", "ｷﾔﾂ"},         // Wabun has no small kana
      {"ｧｯｨ", "ｧｯｨ"},            // half-width input is the trainer's own and stays
      {"ー、「」。", "ｰ､｢｣｡"},   {"ＡＢＣ　１２３？", "ABC 123?"}, {"漢字", "漢字"},
  };
  for (const Case& c : cases) EXPECT_EQ(foldKana(c.utf8), c.folded) << c.utf8;
}

TEST(TextInput, GivenBytesWeShouldTellUtf8FromCodePage932) {
  EXPECT_TRUE(isUtf8("PARIS"));
  EXPECT_TRUE(isUtf8("ｲﾛﾊ がっこう"));
  EXPECT_FALSE(isUtf8(sj("ｲﾛﾊ")));          // single bytes 0xB2 0xDB 0xCA
  EXPECT_FALSE(isUtf8(sj("がっこう ｲﾛﾊ")));

  const InputText cp932 = textFromBytes(sj("がつこう ｲﾛﾊ"));
  EXPECT_FALSE(cp932.utf8);
  EXPECT_EQ(cp932.sentences, std::vector<std::string>{sj("ｶﾞﾂｺｳ ｲﾛﾊ")});
  const InputText utf8 = textFromBytes("がつこう ｲﾛﾊ");
  EXPECT_TRUE(utf8.utf8);
  EXPECT_EQ(utf8.sentences, cp932.sentences);
}

TEST(TextInput, GivenLinesWeShouldMakeEachNonBlankLineASentence) {
  const InputText text = textFromBytes("\xEF\xBB\xBF" "CQ\tDE\r\nONE\rTWO\n\n   \r\n LAST ");
  EXPECT_EQ(text.sentences, (std::vector<std::string>{"CQ DE", "ONE", "TWO", " LAST "}));
  EXPECT_TRUE(text.unconvertible.empty());

  const InputText odd = textFromBytes("A☃B☃\xF0\x9F\x98\x80?");
  EXPECT_EQ(odd.sentences, std::vector<std::string>{"AB?"});  // never a "?" for a missing character
  EXPECT_EQ(odd.unconvertible, (std::vector<std::string>{"☃", "\xF0\x9F\x98\x80"}));
}

TEST(TextNotes, GivenDoubleByteCharactersWeShouldSkipThemWholeNotAsTwoBytes) {
  // The second byte of "ア" in code page 932 is "A" (0x41).
  const std::string text = sj("アA");
  EXPECT_EQ(cp932Characters(text), (std::vector<std::string_view>{"\x83\x41", "A"}));
  const TextNotes notes = notesOfText({text}, {});
  EXPECT_EQ(notes.characters, 1);
  EXPECT_EQ(notes.skippedCount, 1);
  EXPECT_EQ(notes.skipped, std::vector<std::string>{"ア"});
  EXPECT_EQ(notes.notes.size(), 5u);  // only "A": two elements and their rests, and the character's end
}

TEST(Progress, GivenAShareDoneWeShouldDrawTheBar) {
  EXPECT_EQ(progressLine(0, 200, 0, 10), "[..........]   0%  0:00 of audio");
  EXPECT_EQ(progressLine(100, 200, 83.9, 10), "[#####.....]  50%  1:23 of audio");
  EXPECT_EQ(progressLine(200, 200, 3723, 10), "[##########] 100%  1:02:03 of audio");
}

}  // namespace
}  // namespace kl::exporter
