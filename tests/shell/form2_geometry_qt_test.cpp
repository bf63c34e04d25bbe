// SPDX-License-Identifier: GPL-3.0-or-later
// The help window on the offscreen platform at the screen size the test run
// is given (KEYLARK_TEST_SCREEN, "1024x768" or "1920x1080"): the whole window on the
// screen, its text readable, the document shown from its top and all of it.
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "seams/app.h"
#include "shell/help_about.h"
#include "tests/shell/qt_window_fixture.h"

namespace kl {
namespace {

using platform::WindowId;

class QtForm2Geometry : public QtWindowFixture {
 protected:
  void SetUp() override {
    QtWindowFixture::SetUp();
    folder = std::filesystem::temp_directory_path() / ("keylark_help_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }
  void TearDown() override {
    QtWindowFixture::TearDown();
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder, before;
};

TEST_F(QtForm2Geometry, GivenThisScreenWeShouldShowTheWholeHelpWindowFromTheTopOfTheDocument) {
  const char* expected = std::getenv("KEYLARK_TEST_SCREEN");
  ASSERT_NE(expected, nullptr);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_EQ(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), QString::fromLatin1(expected));

  // A document of 300 numbered lines, longer than any window holds.
  {
    std::ofstream doc("KLK.DOC", std::ios::binary);
    for (int i = 1; i <= 300; ++i) doc << "line " << i << " " << std::string(60, '-') << "\r\n";
  }
  mainWindow()->showMaximized();
  QApplication::processEvents();
  HLP_ON(WindowId::MainForm);
  QApplication::processEvents();

  QWidget* form2 = widget("Form2");
  ASSERT_NE(form2, nullptr);
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(available.contains(form2->frameGeometry())) << form2->frameGeometry().x() << ","
                                                           << form2->frameGeometry().y() << " "
                                                           << form2->frameGeometry().width() << "x"
                                                           << form2->frameGeometry().height();
  auto* close = qobject_cast<QPushButton*>(widget("Button10"));
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->isVisible());
  EXPECT_TRUE(available.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));

  auto* text = qobject_cast<QPlainTextEdit*>(widget("Form2Text"));
  ASSERT_NE(text, nullptr);
  EXPECT_GE(text->font().pointSizeF(), 9);
  // 80 columns fit across, and a good page of lines.
  const QFontMetrics metrics(text->font());
  EXPECT_GE(text->viewport()->width(), metrics.horizontalAdvance(QLatin1Char('M')) * 80);
  EXPECT_GE(text->viewport()->height(), metrics.lineSpacing() * 20);
  // From the top, and the whole document behind the scroll bar.
  EXPECT_EQ(text->verticalScrollBar()->value(), 0);
  EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(text->document()->blockCount(), 300);
  EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("line 1 ")));
  EXPECT_EQ(text->textCursor().position(), 0);
}

}  // namespace
}  // namespace kl

int main(int argc, char** argv) {
  // An offscreen screen of the size asked for; 1024 x 768 when none is.
  const char* screen = std::getenv("KEYLARK_TEST_SCREEN");
  if (!screen) setenv("KEYLARK_TEST_SCREEN", screen = "1024x768", 1);
  const std::string platform = std::string("offscreen:configfile=") + KEYLARK_SCREENS_DIR + "/screen_" + screen + ".json";
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  setenv("KEYLARK_AUDIO", "silent", 0);
  ::testing::InitGoogleTest(&argc, argv);
  kl::platform::startPlatform(argc, argv);
  const int result = RUN_ALL_TESTS();
  kl::platform::stopPlatform();
  return result;
}
