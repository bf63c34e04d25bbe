// SPDX-License-Identifier: GPL-3.0-or-later
// The error report in the real window: shown in front with the keys, deaf to
// clicks and menus while it waits, ended by a key typed afterwards.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include "runtime/failure.h"
#include "runtime/text.h"
#include "shell/error_report.h"
#include "tests/shell/qt_window_fixture.h"

namespace kl {
namespace {

using platform::WindowId;

class QtErrorReport : public QtWindowFixture {};

TEST_F(QtErrorReport, GivenTheReportWeShouldTakeOnlyAKeyTypedAfterItAndNoClick) {
  focusClientArea();
  QTest::keyClick(widget("MainFormClient"), Qt::Key_A);  // typed before the report
  auto* japanese = qobject_cast<QRadioButton*>(widget("Radio2"));
  auto* numbers = qobject_cast<QCheckBox*>(widget("Check2"));
  bool keyTyped = false;
  QTimer::singleShot(50, [&] {
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_TRUE(widget("MainFormClient")->hasFocus());
    QTest::mouseClick(japanese, Qt::LeftButton);
    QTest::mouseClick(numbers, Qt::LeftButton);
    EXPECT_FALSE(japanese->isChecked());
    EXPECT_FALSE(numbers->isChecked());
    EXPECT_FALSE(platform::takeCommand());
    EXPECT_TRUE(widget("MainFormClient")->hasFocus());  // a click does not take the keys away
    QTest::keyClick(widget("MainFormClient"), Qt::Key_Space);
    keyTyped = true;
  });
  // A report that no key ends fails the test instead of hanging it.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { platform::closeWindow(WindowId::MainForm); });
  watchdog.start(5000);
  EXPECT_THROW(ERRORREPORT(RunError(58, 1230042)), ProgramEnd);
  EXPECT_TRUE(keyTyped);
  EXPECT_EQ(qobject_cast<QLabel*>(widget("Text10"))->text(),
            QString::fromStdString(utf8FromCp932(errorReportText(58, 1230042))));
  // Clicks count again once the report is over.
  resetForTests();
  platform::createMainWindow(mainFormLayout(), formMenu());
  showAtClientSize(QSize(640, 416));
  QTest::mouseClick(widget("Radio2"), Qt::LeftButton);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(widget("Radio2"))->isChecked());
  EXPECT_TRUE(platform::takeCommand());
}

}  // namespace
}  // namespace kl
