// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a text file: the encoding, the kana, the lines.
#include <gtest/gtest.h>

#include "export/progress.h"
#include "export/text_input.h"
#include "export/text_notes.h"
#include "runtime/text.h"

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
      {"ｧｯｨ", "ｱﾂｨ"},            // half-width small kana too, but "ｨ" is wi
      {"ﾏｯﾁ ｧｩｫｬｯｭｮｪ", "ﾏﾂﾁ ｱｳｵﾔﾂｭｮｪ"},  // "ｭ" and "ｮ" sound by their own rows, "ｪ" is we
      {"か゛は゜", "ｶﾞﾊﾟ"},       // the spacing sound marks
      {"ヸヹ", "ｨﾞｪﾞ"},          // vi and ve: wi and we, voiced
      {"ゕゖ", "ｶｹ"},            // the small hiragana ka and ke
      {"こゝろ すゞめ", "ｺｺﾛ ｽｽﾞﾒ"}, {"バヽ ハヾ", "ﾊﾞﾊ ﾊﾊﾞ"},  // iteration marks repeat the kana before them
      {"ｽヾ ヽA Aヽ", "ｽｽﾞ ヽA Aヽ"},  // with no kana before it, an iteration mark stays (and has no code)
      {"ー、「」。", "ｰ､｢｣｡"},   {"ＡＢＣ　１２３？", "ABC 123?"}, {"漢字", "漢字"},
  };
  for (const Case& c : cases) EXPECT_EQ(foldKana(c.utf8), c.folded) << c.utf8;
}

TEST(TextInput, GivenAKanaAtTheEndOfOnePieceWeShouldRepeatItForAnIterationMarkInTheNext) {
  FoldState state;
  EXPECT_EQ(foldKana("すず", state), "ｽｽﾞ");
  EXPECT_EQ(foldKana("ゞA", state), "ｽﾞA");
  EXPECT_EQ(foldKana("ゞ", state), "ヾ");  // after the "A": nothing to repeat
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

TEST(TextInput, GivenBlocksWeShouldTellUtf8ThoughASequenceSpansTwoBlocks) {
  const std::string utf8 = "ｲﾛﾊ がっこう";
  for (size_t split = 0; split <= utf8.size(); ++split) {
    TextScan scan;
    scan.add(std::string_view(utf8).substr(0, split));
    scan.add(std::string_view(utf8).substr(split));
    scan.finish();
    EXPECT_TRUE(scan.utf8()) << split;
    EXPECT_TRUE(scan.nonAscii());
  }
  TextScan cut;
  cut.add("AB\xE3\x81");  // a sequence the text never finishes
  cut.finish();
  EXPECT_FALSE(cut.utf8());
  TextScan nul;
  nul.add("ABC");
  nul.add(std::string("D\0E", 3));
  EXPECT_EQ(nul.firstNul(), 4);
}

TEST(TextInput, GivenALongLineWeShouldHandItOverInPiecesThatSplitNoCharacter) {
  struct Case {
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {std::string(25, 'E') + "がっこう" + std::string(9, 'T') + "\r\nSOS", true},
      {std::string(25, 'E') + sj("がっこう") + std::string(9, 'T') + "\r\nSOS", false},
  };
  for (const Case& c : cases) {
    size_t at = 0;
    TextReader reader(
        [&](char* buffer, size_t size) {
          const size_t n = std::min<size_t>({size, 3, c.bytes.size() - at});  // blocks of three bytes
          std::copy_n(c.bytes.data() + at, n, buffer);
          at += n;
          return n;
        },
        c.utf8, 8);
    std::vector<std::string> lines(1);
    TextPiece piece;
    while (reader.next(piece)) {
      EXPECT_LE(piece.cp932.size(), 9u);
      if (piece.startsLine && !lines.back().empty()) lines.emplace_back();
      lines.back() += piece.cp932;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(25, 'E') + sj("ｶﾞﾂｺｳ") + std::string(9, 'T'), "SOS"}))
        << c.utf8;
  }
}

TEST(TextInput, GivenBrokenCodePage932WeShouldReadTheSameTextWhereverAPieceIsCut) {
  // Found by the fuzzer: lead bytes without a valid second byte (0xE3 0x26,
  // 0x83 0xE3, 0xEF 0xF4, ...), which once read differently when a piece
  // ended between the two bytes of a would-be pair.
  const std::string bytes =
      "\xE3\x83\xB8\xE3\x83\xB9\xE3\x83\xB5\xE3\x26\xB6\xFE\x65\x91\x9D\xE3\x82\x9E\x83\xE3\xBD"
      "\x83\xE3\xBE\x20\xEF\xBC\xA1\xEF\xF4\xA2\xEF\xBC\xA3\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93";
  struct Read {
    std::string text;
    Unconvertible unconvertible;
  };
  const auto readIn = [&](size_t block, size_t pieceBytes) {
    size_t at = 0;
    TextReader reader(
        [&](char* buffer, size_t size) {
          const size_t n = std::min({size, block, bytes.size() - at});
          std::copy_n(bytes.data() + at, n, buffer);
          at += n;
          return n;
        },
        false, pieceBytes);
    Read read;
    TextPiece piece;
    while (reader.next(piece)) read.text += piece.cp932 + (piece.endsLine ? "|" : "");
    read.unconvertible = reader.unconvertible();
    return read;
  };
  const Read whole = readIn(65536, 65536);
  const std::string unicode = utf8FromCp932(bytes);
  size_t replaced = 0;
  for (size_t at = unicode.find("\uFFFD"); at != std::string::npos; at = unicode.find("\uFFFD", at + 1)) ++replaced;
  EXPECT_EQ(whole.unconvertible.invalid, static_cast<std::int64_t>(replaced));  // as the whole text converts
  EXPECT_GT(whole.unconvertible.invalid, 0);
  for (size_t block = 1; block <= 8; ++block) {
    for (size_t pieceBytes = 8; pieceBytes <= 48; ++pieceBytes) {
      const Read cut = readIn(block, pieceBytes);
      EXPECT_EQ(cut.text, whole.text) << block << " " << pieceBytes;
      EXPECT_EQ(cut.unconvertible.invalid, whole.unconvertible.invalid) << block << " " << pieceBytes;
      EXPECT_EQ(cut.unconvertible.characters, whole.unconvertible.characters) << block << " " << pieceBytes;
    }
  }
}

TEST(TextNotes, GivenDoubleByteCharactersWeShouldSkipThemWholeNotAsTwoBytes) {
  // The second byte of "ア" in code page 932 is "A" (0x41).
  const std::string text = sj("アA");
  EXPECT_EQ(cp932Characters(text), (std::vector<std::string_view>{"\x83\x41", "A"}));
  const TextNotes notes = notesOfText({text}, {});
  EXPECT_EQ(notes.counts.characters, 1);
  EXPECT_EQ(notes.counts.skippedCount, 1);
  EXPECT_EQ(notes.counts.skipped, std::vector<std::string>{"ア"});
  EXPECT_EQ(notes.notes.size(), 5u);  // only "A": two elements and their rests, and the character's end
}

TEST(Progress, GivenAShareDoneWeShouldDrawTheBar) {
  EXPECT_EQ(progressLine(0, 200, 0, -1, 10), "[..........]   0%  0:00 of audio");
  EXPECT_EQ(progressLine(100, 200, 83.9, 11.2, 10), "[#####.....]  50%  1:23 of audio, 0:12 left");
  EXPECT_EQ(progressLine(200, 200, 3723, 0, 10), "[##########] 100%  1:02:03 of audio, 0:00 left");
}

}  // namespace
}  // namespace kl::exporter
