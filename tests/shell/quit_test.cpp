// SPDX-License-Identifier: GPL-3.0-or-later
// QUIT on the fake platform: the thank-you box, the settings file written
// byte for byte and replaced whole, an unwritable folder, and the close box.
#include "morse/settings.h"
#include "runtime/failure.h"
#include "tests/shell/program_fixture.h"

namespace kl {
namespace {

class Quit : public ProgramTest {};

const char* const kQuitBox =
    "msgbox  KEYLARK for Windows JAPANESE Version|Thank you very much!\r\r  CU AGN 73! de DITHAM|0|4 -> 0";

TEST_F(Quit, GivenNoSettingsFileWeShouldThankWriteTheThirteenBytesAndEnd) {
  fake::answerMessageBox(0);
  fake::clickAt(500, "Button2");
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(fake::logLines("msgbox"), std::vector<std::string>{kQuitBox});
  EXPECT_EQ(file("para.ini"), " 140 \r\n 33 \r\n");
  EXPECT_EQ(file("para.ini").size(), 13u);
  EXPECT_EQ(fake::nowMs(), 500);
}

TEST_F(Quit, GivenASettingsFileAndChangedSpeedAndToneWeShouldReplaceItWithTheNewValues) {
  fake::putFile("para.ini", " 200 \r\n 45 \r\n");
  fake::clickAt(100, "Button5");   // tempo 201
  fake::clickAt(200, "Button8");   // tone note 44
  fake::answerMessageBox(0);
  fake::menuAt(300, "BUTTON2");    // FILES > QUIT
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(file("para.ini"), " 201 \r\n 44 \r\n");
  // Nothing but the settings file is left in the folder.
  EXPECT_FALSE(fake::fileBytes("para.ini.tmp1"));
}

TEST_F(Quit, GivenANegativeValueWeShouldWriteItWithAMinusSign) {
  fake::putFile("para.ini", "-5 \r\n 12 \r\n");
  fake::answerMessageBox(0);
  fake::clickAt(100, "Button2");
  runProgram();
  EXPECT_EQ(file("para.ini"), "-5 \r\n 12 \r\n");
}

TEST_F(Quit, GivenAFolderThatCannotBeWrittenWeShouldSayWhyAndRunOn) {
  fake::putFile("para.ini", " 200 \r\n 45 \r\n");
  fake::makeWritesFail(true);
  fake::answerMessageBox(0);
  fake::answerMessageBox(0);
  fake::clickAt(100, "Button2");
  fake::clickAt(200, "Button5");   // the program goes on: the speed still steps
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(fake::logLines("msgbox"),
            (std::vector<std::string>{kQuitBox,
                                      "msgbox  KEYLARK for Windows JAPANESE Version|The speed and tone could not be "
                                      "saved in para.ini:\rRead-only file system\r\rKEYLARK goes on running.|0|2 -> 0"}));
  EXPECT_EQ(settings.tempo, 201);
  EXPECT_EQ(file("para.ini"), " 200 \r\n 45 \r\n");
  EXPECT_EQ(fake::beepCount(), 0);  // not the error report
}

TEST_F(Quit, GivenAReplaceThatFailsWeShouldSayWhyKeepTheOldFileAndLeaveNoTemporaryFile) {
  fake::putFile("para.ini", " 200 \r\n 45 \r\n");
  fake::makeReplaceFail(true);
  fake::answerMessageBox(0);
  fake::answerMessageBox(0);
  fake::clickAt(100, "Button2");
  fake::closeMainWindowAt(1000);
  EXPECT_EQ(runProgram(), 0);
  ASSERT_EQ(fake::logLines("msgbox").size(), 2u);
  EXPECT_NE(fake::logLines("msgbox")[1].find("para.ini:\rIs a directory"), std::string::npos);
  EXPECT_EQ(file("para.ini"), " 200 \r\n 45 \r\n");
  EXPECT_FALSE(fake::fileBytes("para.ini.tmp1"));
}

// The program is killed between writing the new file and renaming it.
struct Killed {};

TEST_F(Quit, GivenAQuitInterruptedBeforeTheRenameWeShouldKeepTheOldSettingsAndWriteThemNextTime) {
  fake::putFile("para.ini", " 200 \r\n 45 \r\n");
  fake::answerMessageBox(0);
  fake::clickAt(100, "Button5");
  fake::clickAt(200, "Button2");
  fake::beforeReplace([] { throw Killed{}; });
  EXPECT_THROW(runProgram(), Killed);
  EXPECT_EQ(file("para.ini"), " 200 \r\n 45 \r\n");
  const std::string leftOver = file("para.ini.tmp1");
  EXPECT_EQ(leftOver, " 201 \r\n 45 \r\n");

  // The next run: the old settings, and a QUIT that writes despite the
  // file left over.
  resetForTests();
  fake::putFile("para.ini", " 200 \r\n 45 \r\n");
  fake::putFile("para.ini.tmp1", leftOver);
  fake::answerMessageBox(0);
  fake::clickAt(100, "Button6");
  fake::clickAt(200, "Button2");
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(file("para.ini"), " 199 \r\n 45 \r\n");
}

TEST_F(Quit, GivenTheCloseBoxWeShouldEndAtOnceWithoutTheBoxAndLeaveTheFileAsItWas) {
  fake::putFile("para.ini", " 200 \r\n 45 \r\n");
  fake::clickAt(100, "Button5");
  fake::closeMainWindowAt(200);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_TRUE(fake::logLines("msgbox").empty());
  EXPECT_EQ(file("para.ini"), " 200 \r\n 45 \r\n");
}

}  // namespace
}  // namespace kl
