// SPDX-License-Identifier: GPL-3.0-or-later
// LOAD: sentence files built from bytes against the counts and slots they
// leave, what Text10 shows, and the files that cannot be loaded.
#include <random>
#include <vector>

#include "runtime/text.h"
#include "sentences_fixture.h"
#include "shell/program.h"

namespace kl {
namespace {

using Load = SentencesTest;

const std::string unchanged = "(as before)";

struct FileCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> english;   // the new English slots from 11 on
  std::vector<std::string> japanese;  // the new Japanese slots from 111 on
  bool countsShown;                   // Text10 shows the counts afterwards
};

std::vector<FileCase> fileCases() {
  const std::string kana = sj("ｱｲｳ"), kana2 = sj("ﾓｰﾙｽ");
  const std::string longest(32767, 'X');
  return {
      {"five English and three kana lines, CR LF",
       "ONE\r\nTWO\r\n" + kana + "\r\nTHREE\r\n" + kana2 + "\r\nFOUR\r\nFIVE\r\n" + kana + "\r\n",
       {"ONE", "TWO", "THREE", "FOUR", "FIVE"}, {kana, kana2, kana}, true},
      {"an empty third line ends the list", "ONE\r\nTWO\r\n\r\nTHREE\r\n", {"ONE", "TWO"}, {}, false},
      {"/E ends the list", "ONE\r\n/E\r\nTWO\r\n", {"ONE"}, {}, false},
      {"/E after one blank is a sentence", " /E\r\n", {"/E"}, {}, true},
      {"/E with more after it is a sentence", "/EX\r\n", {"/EX"}, {}, true},
      {"comments with and without a blank", "@note\r\n @note\r\nONE\r\n", {"ONE"}, {}, true},
      {"only one leading blank goes", "  TWO BLANKS\r\n BLANK\r\n", {" TWO BLANKS", "BLANK"}, {}, true},
      {"a line of one blank ends the list", "ONE\r\n \r\nTWO\r\n", {"ONE"}, {}, false},
      {"byte 160 first is skipped", "\xA0" "ABC\r\nONE\r\n", {"ONE"}, {}, true},
      {"a two-byte character below 160 first is English", sj("亜ア") + "\r\n" + sj("漾") + "\r\n",
       {sj("亜ア")}, {sj("漾")}, true},
      {"LF alone ends a line", "ONE\nTWO\n" + kana + "\n", {"ONE", "TWO"}, {kana}, true},
      {"CR alone ends a line", "ONE\rTWO\r", {"ONE", "TWO"}, {}, true},
      {"LF CR is one line end", "ONE\n\rTWO\n\r" + kana + "\n\r", {"ONE", "TWO"}, {kana}, true},
      {"LF CR twice is a line end and an empty line", "ONE\n\r\n\rTWO\n\r", {"ONE"}, {}, false},
      {"CR LF and then a CR is a line end and an empty line", "ONE\r\n\rTWO\r\n", {"ONE"}, {}, false},
      {"two CRs are a line end and an empty line", "ONE\r\rTWO\r", {"ONE"}, {}, false},
      {"two LFs are a line end and an empty line", "ONE\n\nTWO\n", {"ONE"}, {}, false},
      {"the last line counts without a line end", "ONE\r\nTWO", {"ONE", "TWO"}, {}, true},
      {"a one-character last line counts", "ONE\r\nZ", {"ONE", "Z"}, {}, true},
      {"NUL bytes are dropped", std::string("O\0NE\r\n\0\0TWO\r\n", 13), {"ONE", "TWO"}, {}, true},
      {"a line of NUL bytes only is empty", std::string("ONE\r\n\0\r\nTWO\r\n", 12), {"ONE"}, {}, false},
      {"a final Ctrl-Z is not text", "ONE\r\nTWO\x1a", {"ONE", "TWO"}, {}, true},
      {"a final Ctrl-Z after the last line end", "ONE\r\n\x1a", {"ONE"}, {}, true},
      {"a Ctrl-Z inside a line is kept", "A\x1a" "B\r\n", {"A\x1a" "B"}, {}, true},
      {"an empty file adds nothing", "", {}, {}, true},
      {"a line of 32767 bytes is kept whole", longest + "\r\nTWO\r\n", {longest, "TWO"}, {}, true},
  };
}

TEST_F(Load, GivenSentenceFilesWeShouldStoreWhatEachLineMeans) {
  for (const FileCase& c : fileCases()) {
    SCOPED_TRACE(c.name);
    resetSentenceStore();
    DATALOAD();
    platform::setText(platform::Control::Display, unchanged);
    fake::clearLog();

    load(c.bytes);

    ASSERT_EQ(sentenceStore.englishCount, 10 + static_cast<int>(c.english.size()));
    ASSERT_EQ(sentenceStore.japaneseCount, 10 + static_cast<int>(c.japanese.size()));
    for (std::size_t i = 0; i < c.english.size(); ++i) EXPECT_EQ(slot(11 + static_cast<int>(i)), c.english[i]);
    for (std::size_t i = 0; i < c.japanese.size(); ++i) EXPECT_EQ(slot(111 + static_cast<int>(i)), c.japanese[i]);
    EXPECT_EQ(slot(sentenceStore.englishCount + 1), "");
    EXPECT_EQ(slot(101 + sentenceStore.japaneseCount), "");
    EXPECT_EQ(text10(), c.countsShown ? countsText() : unchanged);
    EXPECT_TRUE(fake::logLines("msgbox").empty());
  }
}

TEST_F(Load, GivenTheOpenDialogWeShouldAskForADatFileAndChangeNothingOnCancel) {
  fake::answerOpenFile(std::nullopt);
  OP_ON(platform::WindowId::MainForm);
  EXPECT_EQ(fake::log(), std::vector<std::string>{"openfile Open file|*.DAT|text (*.DAT) |*.DAT -> (cancel)"});
  EXPECT_EQ(sentenceStore.englishCount, 10);
}

TEST_F(Load, GivenTheSameFileTwiceWeShouldAppendWithoutAGap) {
  const std::string file = "A1\r\nA2\r\nA3\r\nA4\r\nA5\r\n" + sj("ｱ") + "\r\n" + sj("ｲ") + "\r\n" + sj("ｳ") + "\r\n";
  load(file);
  EXPECT_EQ(text10(), " 15 13");
  load(file);
  EXPECT_EQ(text10(), " 20 16");
  EXPECT_EQ(slot(16), "A1");
  EXPECT_EQ(slot(20), "A5");
  EXPECT_EQ(slot(114), sj("ｱ"));
  EXPECT_EQ(slot(116), sj("ｳ"));
}

TEST_F(Load, GivenAFileThatFillsTheEnglishRangeWeShouldStopAt99AndReadNoKanaAfterIt) {
  std::string file;
  for (int i = 1; i <= 95; ++i) file += "LINE" + std::to_string(i) + "\r\n";
  file += sj("ｱ") + "\r\n";
  load(file);
  EXPECT_EQ(sentenceStore.englishCount, 99);
  EXPECT_EQ(sentenceStore.japaneseCount, 10);
  EXPECT_EQ(slot(99), "LINE89");
  EXPECT_EQ(slot(111), "");
  EXPECT_EQ(text10(), " 99 10");

  // A full range takes nothing more, from any file.
  load(sj("ｲ") + "\r\n");
  EXPECT_EQ(sentenceStore.japaneseCount, 10);
  EXPECT_EQ(text10(), " 99 10");
}

TEST_F(Load, GivenAFileThatFillsTheJapaneseRangeWeShouldStopBothLanguages) {
  std::string file;
  for (int i = 1; i <= 89; ++i) file += sj("ｶ") + std::to_string(i) + "\r\n";
  file += "ENGLISH AFTER\r\n";
  load(file);
  EXPECT_EQ(sentenceStore.japaneseCount, 99);
  EXPECT_EQ(slot(199), sj("ｶ") + "89");
  EXPECT_EQ(sentenceStore.englishCount, 10);
  EXPECT_EQ(text10(), " 10 99");
}

TEST_F(Load, GivenALineLongerThanASlotWeShouldKeepWhatCameBeforeAndSayWhichLine) {
  fake::answerMessageBox(platform::ansOk);
  load("ONE\r\n" + sj("ｱ") + "\r\n" + std::string(32768, 'X') + "\r\nAFTER\r\n", "/home/op/BIG.DAT");
  EXPECT_EQ(sentenceStore.englishCount, 11);
  EXPECT_EQ(sentenceStore.japaneseCount, 11);
  EXPECT_EQ(slot(12), "");
  EXPECT_EQ(text10(), " 11 11");
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox LOAD|Line 3 of the sentence file is longer than 32767 bytes:\r"
                                     "/home/op/BIG.DAT\rThe sentences before it were added; the rest of the file "
                                     "was not read.|0|2 -> 0"});
}

TEST_F(Load, GivenAFileThatCannotBeReadWeShouldSaySoAndAddNothing) {
  struct Unreadable {
    bool exists;
    const char* reason;
  };
  for (Unreadable u : {Unreadable{false, "No such file or directory"}, Unreadable{true, "Permission denied"}}) {
    SCOPED_TRACE(u.reason);
    fake::clearLog();
    if (u.exists) fake::putUnreadableFile("/home/op/GONE.DAT");
    fake::answerOpenFile("/home/op/GONE.DAT");
    fake::answerMessageBox(platform::ansOk);
    OP_ON(platform::WindowId::MainForm);
    EXPECT_EQ(fake::logLines("msgbox"),
              std::vector<std::string>{std::string("msgbox LOAD|The sentence file cannot be read:\r/home/op/GONE.DAT\r") +
                                       u.reason + "\rNo sentences were added.|0|2 -> 0"});
    EXPECT_EQ(text10(), " 10 10");
    EXPECT_EQ(sentenceStore.englishCount, 10);
  }
}

TEST_F(Load, GivenAReadThatFailsHalfWayWeShouldSaySoAddNothingAndCloseTheFile) {
  fake::putFile("/home/op/BAD.DAT", "ONE\r\nTWO\r\nTHREE\r\n");
  fake::failReadsAt("/home/op/BAD.DAT", 9);
  fake::answerOpenFile("/home/op/BAD.DAT");
  fake::answerMessageBox(platform::ansOk);
  OP_ON(platform::WindowId::MainForm);
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox LOAD|The sentence file cannot be read:\r/home/op/BAD.DAT\r"
                                     "Input/output error\rNo sentences were added.|0|2 -> 0"});
  EXPECT_EQ(sentenceStore.englishCount, 10);
  EXPECT_EQ(text10(), " 10 10");
  EXPECT_EQ(fake::openFileCount(), 0);
}

TEST_F(Load, GivenAnEndOfTheListWeShouldReadNoFurtherIntoTheFile) {
  // The bytes after "/E" would fail to read: they are never asked for.
  fake::putFile("/home/op/LIST.DAT", "ONE\r\n/E\r\n" + std::string(1000, 'X'));
  fake::failReadsAt("/home/op/LIST.DAT", 20);
  fake::answerOpenFile("/home/op/LIST.DAT");
  OP_ON(platform::WindowId::MainForm);
  EXPECT_EQ(sentenceStore.englishCount, 11);
  EXPECT_TRUE(fake::logLines("msgbox").empty());
  EXPECT_EQ(fake::openFileCount(), 0);
}

TEST_F(Load, GivenTheWindowClosedWhileALongFileIsReadWeShouldEndAndCloseTheFile) {
  std::string file;
  for (int i = 0; i < 2000; ++i) file += "@ a comment line\r\n";
  fake::putFile("/home/op/LONG.DAT", file);
  fake::answerOpenFile("/home/op/LONG.DAT");
  fake::closeMainWindowAt(0);
  EXPECT_THROW(OP_ON(platform::WindowId::MainForm), ProgramEnd);
  EXPECT_EQ(fake::openFileCount(), 0);
}

TEST_F(Load, GivenAPathOfAnyCharactersWeShouldShowItAsTheFileSystemNamesIt) {
  struct PathCase {
    std::string path;   // as the file system names it
    std::string shown;  // UTF-8, as the box shows it
  };
  const PathCase cases[] = {
      {"/home/op/Übungen/Liste.DAT", "/home/op/Übungen/Liste.DAT"},
      {"/home/op/練習/文.DAT", "/home/op/練習/文.DAT"},
      {"/home/op/\xDC" "bungen.DAT", "/home/op/\\xDCbungen.DAT"},  // not UTF-8: the byte itself
      {"/home/op/two\nlines.DAT", "/home/op/two\\x0Alines.DAT"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.shown);
    fake::clearLog();
    fake::answerOpenFile(c.path);
    fake::answerMessageBox(platform::ansOk);
    OP_ON(platform::WindowId::MainForm);
    EXPECT_EQ(fake::logLines("msgbox"),
              std::vector<std::string>{"msgbox LOAD|The sentence file cannot be read:\r" + c.shown +
                                       "\rNo such file or directory\rNo sentences were added.|0|2 -> 0"});
  }
}

TEST_F(Load, GivenAMissingFileFromTheMenuWeShouldGoOnServingCommands) {
  resetSentenceStore();
  startUp();
  fake::menuAt(0, "OP");
  fake::answerOpenFile("/home/op/MISSING.DAT");
  fake::answerMessageBox(platform::ansOk);
  fake::menuAt(100, "DSP");
  fake::closeMainWindowAt(10000);
  EXPECT_THROW(mainFlow(), ProgramEnd);
  EXPECT_EQ(fake::logLines("msgbox LOAD|The sentence file cannot be read").size(), 1u);
  EXPECT_EQ(fake::logLines("text Text10= 0:ABCDEFGHIJKLMNOPQRSTUVWXYZ").size(), 1u);
  EXPECT_EQ(fake::beepCount(), 0);
}

TEST_F(Load, GivenRandomBytesWeShouldRefuseThemAsNoTextAndAddNothing) {
  std::mt19937 random(24);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::string bytes(1 << 20, '\0');
  for (char& b : bytes) b = static_cast<char>(anyByte(random));
  fake::putFile("/home/op/RANDOM.DAT", bytes);
  fake::answerOpenFile("/home/op/RANDOM.DAT");
  fake::answerMessageBox(platform::ansOk);
  OP_ON(platform::WindowId::MainForm);
  ASSERT_EQ(fake::logLines("msgbox").size(), 1u);
  const std::string box = fake::logLines("msgbox")[0];
  EXPECT_TRUE(box.starts_with("msgbox LOAD|The sentence file cannot be read:\r/home/op/RANDOM.DAT\rIt is not a text "
                              "file: "))
      << box;
  EXPECT_TRUE(box.ends_with(" are control characters or bytes that are no character.\rNo sentences were added.|0|2 -> 0"))
      << box;
  EXPECT_EQ(sentenceStore.englishCount, 10);
  EXPECT_EQ(sentenceStore.japaneseCount, 10);
  EXPECT_EQ(text10(), " 10 10");
}

TEST_F(Load, GivenTextWithATraceOfOddBytesWeShouldTakeItAndRefuseMoreThanThat) {
  const struct {
    const char* what;
    std::string bytes;
    int english;
    const char* reason;  // "" when the file is taken
  } cases[] = {
      // 100 characters, blanks not counted, one of them a control character: a trace.
      {"one in a hundred", std::string(99, 'A') + "\x07\r\n", 11, ""},
      {"a tab and a form feed are text", "A\tB\fC\r\n", 11, ""},
      {"two in a hundred",
       std::string(98, 'A') + "\x07\x81\r\n", 10,
       "It is not a text file: 2 of its 100 characters (2%) are control characters or bytes that are no character."},
      {"a kana text with a stray lead byte", "\xB1\xB2\xB3\x81\r\n", 10,
       "It is not a text file: 1 of its 4 characters (25%) are control characters or bytes that are no character."},
      {"a lead byte before a space", "AAAAAAAA\x81 \r\n", 10,
       "It is not a text file: 1 of its 9 characters (11%) are control characters or bytes that are no character."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetSentenceStore();
    DATALOAD();
    fake::clearLog();
    fake::putFile("/home/op/SOME.DAT", c.bytes);
    fake::answerOpenFile("/home/op/SOME.DAT");
    fake::answerMessageBox(platform::ansOk);
    OP_ON(platform::WindowId::MainForm);
    EXPECT_EQ(sentenceStore.englishCount, c.english);
    if (*c.reason)
      EXPECT_EQ(fake::logLines("msgbox"),
                std::vector<std::string>{std::string("msgbox LOAD|The sentence file cannot be read:\r/home/op/SOME.DAT\r") +
                                         c.reason + "\rNo sentences were added.|0|2 -> 0"});
    else
      EXPECT_TRUE(fake::logLines("msgbox").empty());
  }
}

}  // namespace
}  // namespace kl
