// SPDX-License-Identifier: GPL-3.0-or-later
// HELP, the help window's close button and the about box on the fake
// platform, and the help document that ships with the program.
#include <fstream>
#include <sstream>

#include "seams/window.h"
#include "shell/help_about.h"
#include "tests/shell/program_fixture.h"

namespace kl {
namespace {

using platform::WindowId;

class HelpAbout : public ProgramTest {
 protected:
  static std::vector<std::string> shownLines() {
    std::vector<std::string> lines;
    for (const std::string& line : fake::printedLines(WindowId::Form2)) lines.push_back(utf8FromCp932(line));
    return lines;
  }
};

TEST_F(HelpAbout, GivenTheDocumentsBytesWeShouldSplitThemIntoLines) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"a lone CR and a lone LF", "one\rtwo\nthree", {"one", "two", "three"}},
      {"empty lines stay", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"NUL bytes are dropped", std::string("a\0b\r\n\0\r\n", 8), {"ab", ""}},
      {"no bytes, no lines", "", {}},
      {"CP932 bytes pass whole", sj("説明\r\n"), {sj("説明")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(helpLines(c.bytes), c.lines);
  }
}

TEST_F(HelpAbout, GivenHelpTwiceWeShouldOpenTheDocumentAndThenCloseIt) {
  fake::putFile("KLK.DOC", sj("KEYLARK\r\n説明\r\n"));
  fake::menuAt(100, "HLP");
  fake::at(150, [] {
    EXPECT_TRUE(fake::windowOpen(WindowId::Form2));
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"KEYLARK", "説明"}));
  });
  fake::menuAt(200, "HLP");
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_FALSE(fake::windowOpen(WindowId::Form2));
  EXPECT_EQ(fake::logLines("create Form2").size(), 1u);
  EXPECT_EQ(fake::logLines("close Form2").size(), 1u);
}

TEST_F(HelpAbout, GivenTheCloseBoxThenHelpWeShouldOpenANewWindowWithTheDocument) {
  fake::putFile("KLK.DOC", "line\r\n");
  fake::menuAt(100, "HLP");
  fake::at(200, [] { platform::closeWindow(WindowId::Form2); });  // the window's own close box
  fake::menuAt(300, "HLP");
  fake::closeMainWindowAt(1000);
  runProgram();
  EXPECT_TRUE(fake::windowOpen(WindowId::Form2));
  EXPECT_EQ(shownLines(), std::vector<std::string>{"line"});
  EXPECT_EQ(fake::logLines("create Form2").size(), 2u);
}

TEST_F(HelpAbout, GivenNoDocumentWeShouldOpenAnEmptyWindowAndRunOnUntilButton10ClosesIt) {
  fake::menuAt(100, "HLP");
  fake::at(200, [] {
    EXPECT_TRUE(fake::windowOpen(WindowId::Form2));
    EXPECT_TRUE(shownLines().empty());
  });
  fake::clickAt(300, "Button5");  // the program runs on
  fake::clickAt(400, "Button10", WindowId::Form2);
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_FALSE(fake::windowOpen(WindowId::Form2));
  EXPECT_EQ(text("Edit1"), "  101");
  EXPECT_EQ(fake::beepCount(), 0);
}

TEST_F(HelpAbout, GivenTheAboutCommandWeShouldShowTheTitleEditionAndVersion) {
  fake::answerMessageBox(0);
  fake::menuAt(100, "CW");
  fake::closeMainWindowAt(1000);
  runProgram();
  EXPECT_EQ(fake::logLines("msgbox"),
            std::vector<std::string>{"msgbox information| KEYLARK for Windows  ENGLISH Version1.03E\r\r|0|4 -> 0"});
}

TEST_F(HelpAbout, GivenTheShippedHelpDocumentWeShouldFindCp932LinesThatFitTheTextArea) {
  std::ifstream in(KEYLARK_SOURCE_DIR "/run/KLK.DOC", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string document = bytes.str();
  EXPECT_GT(document.size(), 2000u);
  EXPECT_EQ(document.find('\n'), document.find("\r\n") + 1);  // CR LF line ends
  // Every byte is CP932: the text survives a round trip through Unicode.
  const std::string unicode = utf8FromCp932(document);
  EXPECT_EQ(unicode.find("\xEF\xBF\xBD"), std::string::npos);  // no U+FFFD
  EXPECT_EQ(cp932FromUtf8(unicode), document);
  // A line is at most 80 columns: a half-width character is one byte and
  // one column, a full-width one two of each.
  int number = 0;
  for (const std::string& line : helpLines(document)) {
    ++number;
    EXPECT_LE(line.size(), 80u) << "line " << number << ": " << utf8FromCp932(line);
  }
  for (const char* topic : {"1:RECEIVE SENTENCE", "2:RECEIVE RANDOM LETTERS", "3:LEARN LETTERS", "4:LEARN by typing",
                            "5:ANSWER by typing", "6:CRAM LESSON", "7:TOTAL LESSON", "0:SPEED TEST", "F12", "ESC",
                            "para.ini", "CHANGE SENTENCES", "PRINT OUT", "RATIO", "SPACE", "/E"})
    EXPECT_NE(unicode.find(topic), std::string::npos) << topic;
}

}  // namespace
}  // namespace kl
